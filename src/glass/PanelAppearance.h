#pragma once

#include <QObject>

namespace kolvi {

// When the panel window comes on screen and when it goes, as the program shell tells it: the
// panel's views play their animations then, and what is worth fetching anew each time the panel
// appears is fetched. Main thread only.
class PanelAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void announceAnimateIn() { emit animatingIn(); }
    void announceAnimateOut() { emit animatingOut(); }

signals:
    void animatingIn();
    void animatingOut();
};

} // namespace kolvi
