#pragma once

#include "platform/Clock.h"

#include <QWidget>

#include <chrono>

class QLabel;

namespace kolvi {

class AuthManager;
class DeleteAccountButton;
class ElidedLabel;
class PlainButton;

// The settings page's account section: who is signed in, Sign out, the two-tap Delete account with
// its warning, and the last account error. An armed Delete waits for the second tap at most 5 s,
// and any other click or the panel hiding disarms it.
class AccountSection : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds disarmDelay{5};
    static const QString warningText;

    AccountSection(AuthManager& authManager, Clock& clock, bool darkScheme = true, QWidget* parent = nullptr);
    ~AccountSection() override;

    bool isConfirmingDelete() const { return m_confirmingDelete; }
    bool isDeleting() const { return m_isDeleting; }

    QWidget* emailRow() const { return m_emailRow; }
    ElidedLabel* email() const { return m_email; }
    PlainButton* signOutButton() const { return m_signOut; }
    DeleteAccountButton* deleteButton() const { return m_delete; }
    QLabel* warningLine() const { return m_warning; }
    QLabel* errorLine() const { return m_error; }

    // The delete button's tap: the first arms, the second deletes.
    void tapDelete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void arm();
    void disarm();
    void showAccount();
    void showDeletion();

    AuthManager& m_authManager;
    Clock& m_clock;
    bool m_confirmingDelete = false;
    bool m_isDeleting = false;
    TimerHandle m_disarmTimer;
    QWidget* m_emailRow;
    ElidedLabel* m_email;
    PlainButton* m_signOut;
    DeleteAccountButton* m_delete;
    QLabel* m_warning;
    QLabel* m_error;
};

} // namespace kolvi
