#pragma once

#include <QScrollArea>

namespace kolvi {

// A vertical scroll area on the panel's glass: no frame and no fill of its own (what it holds
// shows the glass behind it), never wider than the page, with a slim scroll indicator in the ink.
class PanelScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Takes content, whose width follows the area's.
    explicit PanelScrollArea(QWidget* content, QWidget* parent = nullptr);
};

} // namespace kolvi
