#pragma once

#include <QScrollArea>

namespace kolvi {

// A vertical scroll area of the meetings page: nothing is drawn behind its content, so the panel
// glass shows through, and a thin indicator is always shown. Only the indicator is styled: a style
// sheet over the content would drop the ink its views inherit.
class ClearScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ClearScrollArea(QWidget* content, QWidget* parent = nullptr);
};

} // namespace kolvi
