/*
 * Checks how text is cut down to a limited number of lines and how the label's height follows from
 * that. A table runs the static clamping function at a measured width and compares the lines,
 * their widths and the closing ellipsis. The second test sets texts on a real label and reads back
 * its height, format and both forms of its text.
 */
#include "panel/kit/LineClampedLabel.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

TEST(LineClampedLabel, TextIsWrappedOntoAtMostItsLinesAndCutOnlyWhenItGoesOn)
{
    QFont font;
    font.setPixelSize(13);
    // Measured with the font in use, so ten letters fit with 2 pixels to spare whichever font the
    // machine has.
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("abcdefghij")) + 2;
    const struct {
        const char* text;
        int maxLines;
        // An empty entry stands for a line whose text depends on the font, so only its presence
        // and width are checked. The last line allowed takes all the text that is left, with line
        // breaks turned into spaces: "abc\ndef\nghi" on two lines gives "abc" and "def ghi".
        QStringList lines;
        bool cut;
    } table[] = {
        {"", 2, {}, false},
        {"abc def", 2, {"abc def"}, false},
        // A line break of the text starts a line; two lines that fit are not cut.
        {"abc\ndef", 2, {"abc", "def"}, false},
        {"abc\ndef\nghi", 2, {"abc", "def ghi"}, false},
        {"abc\ndef\nghi jkl mno pqr", 2, {"abc", ""}, true},
        // A word wider than the label breaks anywhere rather than running out of it.
        {"abcdefghijabcdefghijabcdefghij", 2, {"abcdefghij", ""}, true},
        {"abc def ghi jkl mno pqr stu", 1, {""}, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        const QStringList lines =
            LineClampedLabel::clampedLines(QString::fromUtf8(row.text), font, width, row.maxLines);
        // Stops the test on a wrong count, since the loop below uses one index for both lists.
        ASSERT_EQ(lines.size(), row.lines.size()) << lines.join('|').toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(lines[i]), width) << lines[i].toStdString();
            if (!row.lines[i].isEmpty()) {
                EXPECT_EQ(lines[i], row.lines[i]);
            }
        }
        // The empty text gives no lines at all, and last() may not be called on an empty list.
        EXPECT_EQ(!lines.isEmpty() && lines.last().endsWith(QStringLiteral("…")), row.cut)
            << lines.join('|').toStdString();
    }
}

TEST(LineClampedLabel, ItsHeightFollowsItsLinesAndItsTextStaysPlain)
{
    LineClampedLabel label(2);
    label.setFullText(QStringLiteral("<b>short</b>"));
    const int line = label.fontMetrics().lineSpacing();
    EXPECT_EQ(label.heightForWidth(400), line);
    // Forty repeats need far more than two lines at a width of 200, so the height shows the limit
    // at work.
    label.setFullText(QStringLiteral("<b>long</b> ").repeated(40));
    EXPECT_EQ(label.heightForWidth(200), 2 * line);
    // At this size text() holds the clamped form, so only its start is compared, while fullText()
    // must still return the whole.
    label.resize(200, 2 * line);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_TRUE(label.text().startsWith(QStringLiteral("<b>long</b>")));
    EXPECT_EQ(label.fullText(), QStringLiteral("<b>long</b> ").repeated(40));
}

} // namespace
