/*
 * Collects the final results of two meeting sides into segments. append trims a result, lets
 * isEchoOfOtherSide compare it with the other side's newest segment, and then extends the last
 * segment or adds a new one. Segments stay in order of arrival; sorted puts a copy in order of
 * time.
 */
#include "meetings/MeetingTranscript.h"

#include "platform/GraphemeText.h"

#include <QStringList>

#include <algorithm>

namespace kolvi {

void MeetingTranscript::append(MeetingSpeaker speaker, const QString& text, double offset)
{
    const QString heard = text.trimmed();
    if (heard.isEmpty() || isEchoOfOtherSide(speaker, heard, offset))
        return;
    // A joined segment keeps the offset of its first result, so the echo window is measured from
    // where the segment began.
    if (!m_segments.isEmpty() && m_segments.last().speaker == speaker) {
        MeetingSegment& last = m_segments.last();
        // A result that the segment already ends with is a repeat and adds nothing.
        if (!last.text.endsWith(heard))
            last.text += QLatin1Char(' ') + heard;
        return;
    }
    m_segments.append({QUuid::createUuid(), speaker, heard, offset});
}

bool MeetingTranscript::isEchoOfOtherSide(MeetingSpeaker speaker, const QString& text, double offset) const
{
    // Newest first: the first segment of the other side inside the window decides alone, and older
    // ones are not compared.
    for (auto segment = m_segments.crbegin(); segment != m_segments.crend(); ++segment) {
        if (segment->speaker != speaker && offset - segment->offset < echoWindow)
            return isLikelyEcho(segment->text, text);
    }
    return false;
}

QList<MeetingSegment> MeetingTranscript::sorted() const
{
    QList<MeetingSegment> ordered = m_segments;
    // Stable, so segments with equal offsets keep their order of arrival.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const MeetingSegment& a, const MeetingSegment& b) { return a.offset < b.offset; });
    return ordered;
}

bool MeetingTranscript::isLikelyEcho(const QString& earlier, const QString& later)
{
    const QString before = echoNormalized(earlier);
    const QString now = echoNormalized(later);
    if (before.isEmpty() || now.isEmpty())
        return false;
    // With a limit of 10, "okay" is an echo only of "okay", while "see you tomorrow" also matches
    // inside a longer sentence.
    if (GraphemeText::count(now) >= containmentLength)
        return before.contains(now) || now.contains(before);
    return before == now;
}

QString MeetingTranscript::echoNormalized(const QString& text)
{
    QString kept;
    // Goes by whole code points, so a letter outside the basic plane isn't split into surrogates.
    // "It's 5 PM!" becomes "its 5 pm".
    for (const char32_t character : text.toLower().toUcs4()) {
        if (character == U' ' || QChar::isLetterOrNumber(character))
            kept += QString::fromUcs4(&character, 1);
    }
    return kept.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

} // namespace kolvi
