#pragma once

#include <QWidget>

namespace kolvi {

// A top-level window of this program: the kinds of window it opens, and their place on the
// workspaces.
class OwnWindow : public QWidget {
    Q_OBJECT
public:
    explicit OwnWindow(Qt::WindowFlags flags, QWidget* parent = nullptr);
    ~OwnWindow() override;

    // A floating panel that stays on top, never takes focus and lets clicks through (toasts, the pill).
    static OwnWindow* clickThroughPanel(const QString& objectName);

    // Shown on every workspace, never in the taskbar or the pager (heads-up windows).
    void setOnEveryWorkspace() { m_onEveryWorkspace = true; }

protected:
    bool event(QEvent* event) override;

private:
    bool m_onEveryWorkspace = false;
};

} // namespace kolvi
