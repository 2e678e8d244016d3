// Prints how fast the on-device provider turns the test speech into text: the real-time factor
// (decoding time / audio duration; below 1 keeps up with the microphone).
// Run: build/bin/bench_speech_rtf [repetitions]

#include "TestSpeech.h"

#include "speech/dictation/AppleSpeechTranscriptionProvider.h"
#include "support/RunUserFolders.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace kolvi;

namespace {

// Feeds the speech in microphone-sized buffers and waits for the final text; seconds taken.
std::optional<double> decode(AppleSpeechTranscriptionProvider& provider, const AudioBuffer& speech, QString* text)
{
    bool ended = false;
    auto started = QCoro::waitFor(provider.startStreamingSession(
        {}, [](const QString&) {},
        [&](const QString& final) {
            *text = final;
            ended = true;
        },
        [&](const Error& error) {
            *text = error.description;
            ended = true;
        }));
    if (!started.session)
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    const QByteArray& samples = speech.data();
    for (qsizetype at = 0; at < samples.size(); at += 2048)
        started.session->appendAudioBuffer(AudioBuffer::fromInt16(samples.mid(at, 2048), 16000, 1));
    started.session->requestFinalTranscript();
    if (!QTest::qWaitFor([&] { return ended; }, 60'000))
        return std::nullopt;
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    const kolvi::test::RunUserFolders userFolders;
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    QTemporaryDir folder;
    QString error;
    const auto spoken =
        test::makeTestSpeech(QStringLiteral("open the terminal and list my files"), folder.path(), &error);
    if (!spoken) {
        std::fprintf(stderr, "no test speech: %s\n", qPrintable(error));
        return 1;
    }
    // Half a second of silence after the words, as when the user lets go a moment later.
    const auto speech = AudioBuffer::fromInt16(spoken->data() + QByteArray(16000, '\0'), 16000, 1);
    const double audioSeconds = double(speech.frameLength()) / 16000.0;

    AppleSpeechTranscriptionProvider provider;
    QString text;
    // The first session also loads the model.
    const auto first = decode(provider, speech, &text);
    if (!first) {
        std::fprintf(stderr, "on-device recognition is not available\n");
        return 1;
    }
    double best = 1e9;
    double total = 0;
    for (int i = 0; i < repetitions; ++i) {
        const auto seconds = decode(provider, speech, &text);
        if (!seconds)
            return 1;
        best = std::min(best, *seconds);
        total += *seconds;
    }
    std::printf("on-device speech-to-text: %.2f s of audio, text \"%s\"\n", audioSeconds, qPrintable(text));
    std::printf("first session (model load included): %.3f s\n", *first);
    std::printf("real-time factor: best %.3f, mean %.3f over %d runs\n", best / audioSeconds,
                total / repetitions / audioSeconds, repetitions);
    return 0;
}
