#pragma once

#include "panel/kit/PanelScrollArea.h"

#include <QScrollBar>
#include <gtest/gtest.h>

namespace kolvi::test {

// Where widget lies in its window.
inline QRect frameInWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// A strip of chips keeps to the column of what lies below it (its cards, its search field), so the
// chip its end cuts fades out inside that column rather than running into the window's or the
// column's edge; and a chip it cuts can be scrolled to.
inline void expectChipsWholeOrReachable(const PanelScrollArea& strip, const QWidget& column,
                                        const QList<QWidget*>& chips)
{
    const QRect viewport = frameInWindow(strip.viewport());
    EXPECT_EQ(viewport.left(), frameInWindow(&column).left());
    EXPECT_EQ(viewport.right(), frameInWindow(&column).right());
    QRect shown = viewport;
    for (const QWidget* holder = strip.parentWidget(); holder; holder = holder->parentWidget())
        shown &= frameInWindow(holder);
    EXPECT_EQ(shown, viewport) << "the strip is cut off by what holds it";
    for (const QWidget* chip : chips) {
        SCOPED_TRACE(chip->accessibleName().toStdString());
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << "a squeezed chip";
        if (!viewport.contains(frameInWindow(chip))) {
            EXPECT_GT(strip.horizontalScrollBar()->maximum(), 0) << "a chip cut off with no way to reach it";
        }
    }
}

} // namespace kolvi::test
