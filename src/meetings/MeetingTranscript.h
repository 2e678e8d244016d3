#pragma once

#include "meetings/MeetingSegment.h"

#include <QList>

namespace kolvi {

// The transcript of one meeting as final results come in from both sides. A result that repeats
// what the other side said a moment before (the microphone hearing the loudspeakers, or the call
// echoing the user) is dropped, and consecutive results of one speaker join one segment.
class MeetingTranscript {
public:
    // Seconds within which a result of the other side may be an echo.
    static constexpr double echoWindow = 8.0;
    // Normalized texts this long or longer are echoes when one contains the other; shorter ones
    // only when they are equal.
    static constexpr qsizetype containmentLength = 10;

    // Adds a final result heard offset seconds into the meeting; blank text is never added.
    void append(MeetingSpeaker speaker, const QString& text, double offset);
    const QList<MeetingSegment>& segments() const { return m_segments; }
    // The segments in ascending order of offset.
    QList<MeetingSegment> sorted() const;
    void clear() { m_segments.clear(); }

    static bool isLikelyEcho(const QString& earlier, const QString& later);
    // Lower case, only letters, numbers and single spaces between words.
    static QString echoNormalized(const QString& text);

private:
    bool isEchoOfOtherSide(MeetingSpeaker speaker, const QString& text, double offset) const;

    QList<MeetingSegment> m_segments;
};

} // namespace kolvi
