/*
 * Paints a borderless window as a page of grey text lines or as one flat colour, by the kind fixed
 * at construction. The constructor sets type and place before showing, and painting starts from
 * the colour cornerColour reports, so the two agree.
 */
#include "OtherProgramWindow.h"

#include <QPainter>

namespace kolvi::test {

OtherProgramWindow::OtherProgramWindow(Kind kind, const QRect& area)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_kind(kind)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (kind == Kind::plainDesktop)
        setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
    setGeometry(area);
    show();
    if (kind == Kind::plainDesktop)
        lower();
}

QColor OtherProgramWindow::cornerColour() const
{
    return m_kind == Kind::document ? QColor(Qt::white) : plainDesktopColour;
}

void OtherProgramWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), cornerColour());
    if (m_kind != Kind::document)
        return;
    // Paragraphs of grey lines, as text reads from afar.
    const QColor ink(0x5f, 0x63, 0x68);
    int y = 80;
    for (int line = 0; y < height() - 60; ++line, y += 28) {
        if (line % 6 == 5)
            continue;
        // A percentage of the width inside two 120-pixel margins: at width 1240 the lines run 920,
        // 880, 840, 920, then 550 to end the paragraph.
        const int length = (width() - 240) * (line % 6 == 4 ? 55 : 92 - line % 3 * 4) / 100;
        painter.fillRect(QRect(120, y, length, 9), ink);
    }
}

} // namespace kolvi::test
