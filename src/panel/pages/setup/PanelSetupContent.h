#pragma once

#include "panel/PanelContext.h"
#include "panel/PanelPage.h"

#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace kolvi {

class PermissionRow;
class PlainButton;
class SetupPermissionActions;
class StatusDot;

// The home page until setup is complete: it welcomes a new user (or tells a returning one that
// permissions were revoked), lists the four permissions with a button that grants each, offers
// Start once all are granted, and ends with the account and Quit. It follows the permissions, the
// screen-content test and the account as they change.
class PanelSetupContent : public PanelPage {
    Q_OBJECT
public:
    // The state message of the page.
    enum class Message { welcome, allSet, revoked };
    static Message messageFor(bool hasCompletedOnboarding, bool allPermissionsGranted);
    static bool offersStart(bool hasCompletedOnboarding, bool allPermissionsGranted)
    {
        return !hasCompletedOnboarding && allPermissionsGranted;
    }

    explicit PanelSetupContent(const PanelContext& context, QWidget* parent = nullptr);

    Message message() const { return m_message; }
    // The checklist's rows, none while everything is granted.
    QList<PermissionRow*> rows() const;
    PermissionRow* row(const QString& title) const;
    // The Grant button of the row titled title (or its Find App button), else null.
    PlainButton* grantButton(const QString& title) const;
    PlainButton* findAppButton() const;
    // While Start is offered, else null.
    PlainButton* startButton() const { return m_start; }
    PlainButton* quitButton() const { return m_quit; }
    // What to do by hand, when a button could open nothing; empty otherwise.
    QString hint() const;

    // The Screen Content row's Grant: one test capture at a time.
    void grantScreenContent();

private:
    void rebuild();
    QWidget* topBar();
    QWidget* stateMessage();
    QWidget* checklist();
    QWidget* permissionRow(const QString& symbol, const QString& title, const QString& description, bool granted,
                           const QList<QWidget*>& buttons);
    PlainButton* grantButtonFor(const QString& title, std::function<void()> action);
    void showHint(const QString& sentence);

    PanelContext m_context;
    SetupPermissionActions& m_actions;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
    Message m_message = Message::welcome;
    StatusDot* m_statusDot = nullptr;
    PlainButton* m_start = nullptr;
    PlainButton* m_quit = nullptr;
    QString m_hint;
};

} // namespace kolvi
