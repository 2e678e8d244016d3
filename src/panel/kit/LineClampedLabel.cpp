/*
 * Breaks the text into lines itself and hands QLabel the finished result. clampedLines does the
 * work for both the shown text and the height, so the two agree as long as they use the same font
 * and inner width. The full text is kept apart from the label's text, because each resize has to
 * wrap it afresh.
 */
#include "panel/kit/LineClampedLabel.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace kolvi {

LineClampedLabel::LineClampedLabel(int maxLines, QWidget* parent) : QLabel(parent), m_maxLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    // Ignored across, so a long text can't widen the page.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList LineClampedLabel::clampedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    if (text.isEmpty() || maxLines < 1)
        return {};
    const qreal lineWidth = qMax(1, width);
    // Line breaks of the text start new lines.
    QString laidOut = text;
    // QTextLayout breaks at the line separator, not at a newline. The swap is one character for
    // one, so positions stay valid.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        // With maxLines 2, the second pass finds one line stored and takes all the remaining text;
        // elidedText leaves it whole if it fits.
        if (lines.size() == maxLines - 1) {
            // The last line shown holds the rest of the text, cut where the width ends.
            QString rest = laidOut.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, qRound(lineWidth)));
            break;
        }
        lines.append(laidOut.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void LineClampedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    clamp();
    updateGeometry();
}

int LineClampedLabel::heightForWidth(int width) const
{
    const qsizetype lines =
        clampedLines(m_fullText, font(), width - contentsMargins().left() - contentsMargins().right(), m_maxLines)
            .size();
    return int(lines) * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize LineClampedLabel::sizeHint() const
{
    // Before the first layout there is no width yet, so the unwrapped text's width stands in.
    const int width = this->width() > 0 ? this->width() : fontMetrics().horizontalAdvance(m_fullText);
    return {width, heightForWidth(width)};
}

QSize LineClampedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().lineSpacing()};
}

void LineClampedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    clamp();
}

void LineClampedLabel::clamp()
{
    setText(clampedLines(m_fullText, font(), contentsRect().width(), m_maxLines).join(QLatin1Char('\n')));
}

} // namespace kolvi
