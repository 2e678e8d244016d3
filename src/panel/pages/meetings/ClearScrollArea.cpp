/*
 * Sets up a scroll area that moves its content up and down only and paints no background of its
 * own. The content passed in becomes the area's child through setWidget.
 */
#include "panel/pages/meetings/ClearScrollArea.h"

#include <QScrollBar>

namespace kolvi {

ClearScrollArea::ClearScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Ties the content's width to the viewport, so wrapping text can wrap to it; there is no
    // horizontal bar to reach anything wider.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(248, 248, 248, 0.25); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    setWidget(content);
    // setWidget makes the content fill its background.
    content->setAutoFillBackground(false);
}

} // namespace kolvi
