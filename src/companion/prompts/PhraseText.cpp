/*
 * Prepares request text for comparison with fixed phrases and does the substring test and word
 * count on it. Both normalizers lower-case first and then share one trimming helper, differing
 * only in the character test they pass to it.
 */
#include "companion/prompts/PhraseText.h"

#include <algorithm>

namespace kolvi::PhraseText {

namespace {

// Trims whole code points from both ends; inner characters stay.
QString trimmedBy(const QString& text, bool (*isTrimmed)(char32_t))
{
    const QList<uint> codePoints = text.toUcs4();
    const auto first = std::find_if_not(codePoints.begin(), codePoints.end(), isTrimmed);
    // The backward search stops at first, so text made only of trimmed characters gives length 0.
    // For "  hi " first is 2 and last is 4, which keeps two code points.
    const auto last = std::find_if_not(codePoints.rbegin(), std::make_reverse_iterator(first), isTrimmed).base();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()) + (first - codePoints.begin()),
                             last - first);
}

bool isBlankOrNewline(char32_t c)
{
    return QChar::isSpace(c);
}

// Symbols such as "+" or "$" are not punctuation to Unicode, so they stay at the ends.
bool isBlankNewlineOrPunctuation(char32_t c)
{
    return QChar::isSpace(c) || QChar::isPunct(c);
}

} // namespace

QString normalized(const QString& transcript)
{
    return trimmedBy(transcript.toLower(), isBlankOrNewline);
}

QString normalizedWithoutPunctuation(const QString& transcript)
{
    return trimmedBy(transcript.toLower(), isBlankNewlineOrPunctuation);
}

qsizetype wordCount(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

bool containsAny(const QString& text, const QStringList& phrases)
{
    // The comparison is case-sensitive: phrases must be lower case to match normalized text. An
    // empty list matches nothing.
    return std::any_of(phrases.begin(), phrases.end(), [&](const QString& phrase) { return text.contains(phrase); });
}

} // namespace kolvi::PhraseText
