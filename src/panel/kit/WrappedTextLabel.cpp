/*
 * Breaks lines with its own QTextLayout in place of QLabel's drawing, so that file paths can be
 * kept whole. Measuring, painting and wrappedLines go through the same two steps: laidOutText puts
 * joiners into a temporary copy of the text, and layOut places its lines. A change to either step
 * therefore reaches the height and the painted text together.
 */
#include "panel/kit/WrappedTextLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace kolvi {

namespace {

// An invisible character of no width that forbids a line break on either side of it.
const QChar wordJoiner(0x2060);

// Looks only at the start of a word, and words are split at spaces: a path behind an opening
// bracket does not count, and one with a space in it is judged piece by piece.
bool isPath(const QString& word)
{
    return word.startsWith(QLatin1Char('/')) || word.startsWith(QStringLiteral("~/"));
}

// The text as it is laid out: a path that fits on a line gets a word joiner between its characters,
// which takes away the breaks the line breaker would allow after its slashes and dashes. Only
// painted, never the label's text.
QString laidOutText(const QString& text, const QFont& font, qreal width)
{
    const QFontMetricsF metrics(font);
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        // A path wider than the line stays without joiners, so it can still break after its
        // slashes.
        if (!isPath(word) || metrics.horizontalAdvance(word) > width)
            continue;
        QString joined;
        for (qsizetype i = 0; i < word.size(); ++i) {
            joined += word[i];
            // A joiner after a high surrogate would split the pair that encodes one character.
            // None follows the last character either, so the line can still break at the space
            // after the path.
            if (i + 1 < word.size() && !word[i].isHighSurrogate())
                joined += wordJoiner;
        }
        word = joined;
    }
    return words.join(QLatin1Char(' '));
}

// Lays text out in lines width px wide, one under the other; returns the height they take.
qreal layOut(QTextLayout& layout, qreal width, Qt::Alignment alignment)
{
    // Only the horizontal part of the alignment is used; the lines start at the top whatever the
    // vertical part says.
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

WrappedTextLabel::WrappedTextLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList WrappedTextLabel::wrappedLines(const QString& text, const QFont& font, qreal width)
{
    const QString laidOut = laidOutText(text, font, width);
    QTextLayout layout(laidOut, font);
    layOut(layout, width, Qt::AlignLeft);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Line positions count the joiners, so the line is cut from the laid out text first and
        // cleaned afterwards. Trimming drops the space left at a break.
        lines.append(laidOut.mid(line.textStart(), line.textLength()).remove(wordJoiner).trimmed());
    }
    return lines;
}

int WrappedTextLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // At least 1, so margins wider than the label still leave a positive line width.
    const qreal inner = qMax(1, width - margins.left() - margins.right());
    QTextLayout layout(laidOutText(text(), font(), inner), font());
    return qCeil(layOut(layout, inner, alignment())) + margins.top() + margins.bottom();
}

QSize WrappedTextLabel::sizeHint() const
{
    // A label that has a width keeps it, and only the height is worked out; at width 0 the hint is
    // wide enough for the text on one line.
    const int width = this->width() > 0 ? this->width() : qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
    return {width, heightForWidth(width)};
}

QSize WrappedTextLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout narrow the label freely, the text then wrapping into more
    // lines.
    return {0, fontMetrics().lineSpacing()};
}

void WrappedTextLabel::paintEvent(QPaintEvent*)
{
    const QRect area = contentsRect();
    QTextLayout layout(laidOutText(text(), font(), area.width()), font());
    layOut(layout, area.width(), alignment());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, area.topLeft());
}

} // namespace kolvi
