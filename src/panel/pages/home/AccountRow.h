#pragma once

#include <QWidget>

namespace kolvi {

class AuthManager;
class ElidedLabel;
class PlainButton;

// The signed-in user's address, cut in its middle when it is long, and "Sign out". Built only for
// a user with an address.
class AccountRow : public QWidget {
    Q_OBJECT
public:
    AccountRow(AuthManager& authManager, const QString& email, QWidget* parent = nullptr);

    ElidedLabel* emailLabel() const { return m_email; }
    PlainButton* signOutButton() const { return m_signOut; }

private:
    ElidedLabel* m_email;
    PlainButton* m_signOut;
};

} // namespace kolvi
