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
    // The panel: while it is shown, the windows that give way to it leave its place to it.
    void setCoversOthers() { m_coversOthers = true; }
    // Draws nothing where the panel is, by the window's shape. (A window that shapes itself to what it
    // draws leaves the CoveredArea out of that shape instead.)
    void setGivesWayToCovers();

protected:
    bool event(QEvent* event) override;

private:
    void reportCover();
    void giveWay();

    bool m_onEveryWorkspace = false;
    bool m_coversOthers = false;
    bool m_givesWay = false;
};

} // namespace kolvi
