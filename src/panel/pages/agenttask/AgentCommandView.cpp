/*
 * Shows a command as read-only, wrapped text and works out how tall it wants to be for a given
 * width. A new command or a new width calls updateGeometry(), which makes the surrounding layout
 * ask heightForWidth() again. The height is measured from the text and capped, and beyond the cap
 * the vertical scroll bar takes over.
 */
#include "panel/pages/agenttask/AgentCommandView.h"

#include "glass/PanelColors.h"

#include <QFontDatabase>
#include <QResizeEvent>
#include <QTextDocument>

#include <memory>

namespace kolvi {

namespace {

constexpr qreal padding = 8;

QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

} // namespace

AgentCommandView::AgentCommandView(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    setFont(mono);
    document()->setDocumentMargin(padding);
    setStyleSheet(QStringLiteral("QTextEdit { color: %1; background: %2; border: none; border-radius: 8px; }")
                      .arg(rgba(PanelColors::adaptiveTextColor(1)), rgba(PanelColors::white(0.06))));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AgentCommandView::setCommand(const QString& command)
{
    setPlainText(command);
    updateGeometry();
}

// Measures on a clone, so asking for a height never rewraps the document on show. With a line
// spacing of 13, three lines give 39 + 16 = 55, and the cap is 8 * 13 + 16 = 120. The width is
// kept at 1 or more, since a negative text width would turn wrapping off.
int AgentCommandView::heightForWidth(int width) const
{
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setTextWidth(qMax(1, width));
    const qreal cap = maxVisibleLines * QFontMetricsF(font()).lineSpacing() + 2 * padding;
    return qCeil(qMin(measured->size().height(), cap));
}

QSize AgentCommandView::sizeHint() const
{
    // Before the view has a width, 360 stands in for it.
    const int width = this->width() > 0 ? this->width() : 360;
    return {width, heightForWidth(width)};
}

// Leaves room for one line and its padding, so a tight layout can't squeeze the text away.
QSize AgentCommandView::minimumSizeHint() const
{
    return {0, qCeil(QFontMetricsF(font()).lineSpacing() + 2 * padding)};
}

void AgentCommandView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Its height follows its width.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}

} // namespace kolvi
