#pragma once

#include <QWidget>

#include <optional>

namespace kolvi {

class AuthManager;
class ElidedLabel;
class PageErrorLine;
class PlainButton;

// The signed-in user's address, cut in its middle when it is long, and "Sign out", with the account's
// error under them while there is one (a sign-out that failed keeps the user). Built only for a user
// with an address.
class AccountRow : public QWidget {
    Q_OBJECT
public:
    AccountRow(AuthManager& authManager, const QString& email, QWidget* parent = nullptr);

    ElidedLabel* emailLabel() const { return m_email; }
    PlainButton* signOutButton() const { return m_signOut; }
    PageErrorLine* errorLine() const { return m_error; }

signals:
    // The error line came or went.
    void heightChanged();

private:
    void showError(const std::optional<QString>& message);

    ElidedLabel* m_email;
    PlainButton* m_signOut;
    PageErrorLine* m_error;
};

} // namespace kolvi
