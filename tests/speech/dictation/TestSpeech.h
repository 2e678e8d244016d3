#pragma once

#include "speech/dictation/AudioBuffer.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

namespace kolvi::test {

// Spoken text made at run time: one of flite's voices ("rms" unless told), converted by sox to
// 16 kHz mono 16-bit. Absent (with why in error) when the tools are missing or fail.
std::optional<AudioBuffer> makeTestSpeech(const QString& text, const QString& folder, QString* error,
                                          const QString& voice = QStringLiteral("rms"));

// Plays samples (16 kHz mono 16-bit) into the test desktop's microphone at about real time; sets
// done at the end. Blocks: run it on a thread of its own.
void playIntoMicrophone(const QByteArray& samples, std::atomic<bool>& done);

} // namespace kolvi::test
