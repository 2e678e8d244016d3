#include "panel/kit/PanelScrollArea.h"

#include <QScrollBar>

namespace kolvi {

PanelScrollArea::PanelScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // Only the indicator is styled: a style sheet over the content would drop the ink its views inherit.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.22); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // setWidget makes the content fill its background.
    content->setAutoFillBackground(false);
}

} // namespace kolvi
