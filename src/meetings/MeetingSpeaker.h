#pragma once

#include <QString>
#include <optional>

namespace kolvi {

// Who said a piece of a meeting: the user at the microphone, or everyone else in the call as the
// system's sound output plays them. Stored as its raw value.
enum class MeetingSpeaker { you, others };

QString rawValue(MeetingSpeaker speaker);
// None for any text other than "you" and "others".
std::optional<MeetingSpeaker> meetingSpeakerFromRawValue(const QString& raw);

} // namespace kolvi
