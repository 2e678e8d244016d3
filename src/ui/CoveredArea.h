#pragma once

#include <QHash>
#include <QObject>
#include <QRegion>

namespace kolvi {

// Where the program's panel is on the desktop while it is shown, in the toolkit's global
// coordinates. The panel's glass lets the desktop show through, so the program's other windows
// (the result bubble, the marks on the screen) draw nothing there: beneath it they would show
// through its header, above it they would cover it. Main thread only.
class CoveredArea : public QObject {
    Q_OBJECT
    Q_PROPERTY(QRegion region READ region NOTIFY regionChanged)
public:
    static CoveredArea& shared();

    QRegion region() const { return m_region; }
    // The window's frame while it is shown; an empty one once it is hidden.
    void setFrame(const QObject* window, const QRect& frame);

signals:
    void regionChanged(const QRegion& region);

private:
    QHash<const QObject*, QRect> m_frames;
    QRegion m_region;
};

} // namespace kolvi
