#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace kolvi {

class AuthManager;
struct PanelGlass;
class PlainButton;
class SubmitButton;

// The panel's content while nobody is signed in: one form for signing in and for creating an
// account. It decides locally whether the inputs may be sent, hands them to the account manager and
// shows the manager's progress and error message. The close button hides the panel (dismissPanel).
class YorbAuthView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isSignUpMode READ isSignUpMode NOTIFY modeChanged)
public:
    static constexpr int formWidth = 440;
    static constexpr int columnWidth = 288;

    YorbAuthView(AuthManager& authManager, std::function<void()> dismissPanel, const PanelGlass& glass,
                 bool darkScheme = true, QWidget* parent = nullptr);

    // Whether these inputs may be sent: a non-blank address and a password of six or more
    // characters (grapheme clusters), untrimmed.
    static bool isFormValid(const QString& email, const QString& password);
    bool isFormValid() const;
    bool isSignUpMode() const { return m_isSignUpMode; }
    bool isShowingError() const;

    QString emailInput() const;
    QString passwordInput() const;

    // Starts the sign-in or sign-up with the trimmed address and the password as typed.
    void submit();
    // Removes the shown error line and flips between signing in and signing up; typed values stay.
    void toggleMode();

    QColor primaryTextColor() const;
    QColor secondaryTextColor() const;

signals:
    void modeChanged();

private:
    QWidget* makeCloseRow();
    QWidget* makeHeader();
    QWidget* fieldRow(const QString& icon, const QString& placeholder, QLineEdit* field);
    QWidget* makeModeSwitch();
    void refresh();

    AuthManager& m_authManager;
    std::function<void()> m_dismissPanel;
    bool m_darkScheme;
    bool m_isSignUpMode = false;
    QLineEdit* m_emailField;
    QLineEdit* m_passwordField;
    QLabel* m_subtitle = nullptr;
    QLabel* m_errorLine = nullptr;
    QWidget* m_errorSpacer = nullptr;
    SubmitButton* m_submitButton = nullptr;
    QLabel* m_modeQuestion = nullptr;
    QLabel* m_modeAction = nullptr;
};

} // namespace kolvi
