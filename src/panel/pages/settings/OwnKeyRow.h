#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace kolvi {

class InkSymbol;
class UserAPIKeys;
class PlainButton;

// One of the user's own service keys: its icon, its title and, while no key is stored, a masked
// field and Save; while one is, "Your key is set" and Remove. The keyring is only ever awaited, and
// what it answers decides the row: a key is never shown, and a keyring that can't be read offers no
// Save that would replace a key it couldn't see.
class OwnKeyRow : public QWidget {
    Q_OBJECT
public:
    enum class State {
        // Asking the keyring what it holds.
        checking,
        notSet,
        set,
        // The keyring gave no answer.
        unavailable,
        saving,
        removing,
    };

    struct Account {
        // The keychain account the key is stored under.
        QString name;
        QString title;
        QString symbol;
        QString placeholder;
    };

    static const QString saveFailedMessage;
    static const QString removeFailedMessage;

    OwnKeyRow(Account account, UserAPIKeys& keys, bool darkScheme = true, QWidget* parent = nullptr);

    // Reads what the keyring holds for the account.
    void refresh();

    State state() const { return m_state; }
    bool isKeySet() const { return m_state == State::set; }
    QLineEdit* field() const { return m_field; }
    PlainButton* saveButton() const { return m_save; }
    PlainButton* removeButton() const { return m_remove; }
    // Empty while there is nothing to report.
    QString errorText() const;
    QColor symbolColor() const;

    void save();
    void remove();

private:
    void setState(State state);
    void setError(const QString& message);
    void updateSaveEnabled();

    Account m_account;
    UserAPIKeys& m_keys;
    State m_state = State::checking;
    InkSymbol* m_symbol;
    QWidget* m_badge;
    QLineEdit* m_field;
    QLabel* m_unavailable;
    QLabel* m_error;
    PlainButton* m_save;
    PlainButton* m_remove;
};

} // namespace kolvi
