#pragma once

#include <QList>
#include <QWidget>

namespace kolvi {

// A top-level window of this program. Every window the program opens is one, so none can be
// forgotten where the program's own windows must be told apart from everyone else's: screenshots
// sent to the model leave every live OwnWindow out.
class OwnWindow : public QWidget {
    Q_OBJECT
public:
    explicit OwnWindow(Qt::WindowFlags flags, QWidget* parent = nullptr);
    ~OwnWindow() override;

    // A floating panel that stays on top, never takes focus and lets clicks through (toasts, the pill).
    static OwnWindow* clickThroughPanel(const QString& objectName);

    // Every OwnWindow alive, oldest first.
    static const QList<OwnWindow*>& all();

    // Shown on every workspace, never in the taskbar or the pager (heads-up windows).
    void setOnEveryWorkspace() { m_onEveryWorkspace = true; }

protected:
    bool event(QEvent* event) override;

private:
    bool m_onEveryWorkspace = false;
};

} // namespace kolvi
