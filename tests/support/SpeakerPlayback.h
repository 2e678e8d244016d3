#pragma once

#include <QString>

#include <optional>

namespace kolvi::test {

// Plays a sentence of the desktop's speech synthesiser through the test desktop's speaker, as the
// other side of a call is heard (the WAV is made in folder); why not, when it can't.
std::optional<QString> playIntoSpeaker(const QString& text, const QString& folder);

} // namespace kolvi::test
