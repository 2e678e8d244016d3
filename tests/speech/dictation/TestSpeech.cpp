/*
 * Gives speech tests their sound. Text becomes samples in three steps that hand on files in the
 * caller's folder: flite speaks it to speech.wav, sox converts that to speech16.wav, and the WAV
 * parser reads the result. Samples can also be written in timed pieces to the path that stands in
 * for a microphone.
 */
#include "TestSpeech.h"

#include "speech/dictation/WAVData.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace kolvi::test {

namespace {

// Waits up to 30 seconds for the program to end with exit code 0. A program that cannot start
// fails here too, and the error text joins its standard error with Qt's own reason. One still
// running after the wait is killed when the QProcess is destroyed.
bool run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError())
            + process.errorString();
        return false;
    }
    return true;
}

} // namespace

std::optional<AudioBuffer> makeTestSpeech(const QString& text, const QString& folder, QString* error,
                                          const QString& voice)
{
    const QString spoken = folder + QStringLiteral("/speech.wav");
    const QString converted = folder + QStringLiteral("/speech16.wav");
    // The second program reads the file the first one wrote, so it runs only if the first
    // succeeded.
    if (!run(QStringLiteral("flite"),
             {QStringLiteral("-voice"), voice, QStringLiteral("-t"), text, QStringLiteral("-o"), spoken}, error)
        || !run(QStringLiteral("sox"),
                {spoken, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                 QStringLiteral("-b"), QStringLiteral("16"), converted},
                error))
        return std::nullopt;
    QFile file(converted);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    auto audio = parseWAVData(file.readAll());
    if (!audio)
        *error = QStringLiteral("sox wrote a file that is not PCM WAV");
    return audio;
}

void playIntoMicrophone(const QByteArray& samples, std::atomic<bool>& done)
{
    // Opening a FIFO for writing blocks until something opens it for reading. If the open fails,
    // nothing is played but done is still set, so a waiting test goes on.
    const int fd = ::open(qEnvironmentVariable("KOLVI_TEST_MIC_FIFO").toLocal8Bit().constData(), O_WRONLY);
    if (fd >= 0) {
        // 16000 samples a second at 2 bytes each are 32000 bytes a second, a tenth of which is
        // 3200.
        constexpr qsizetype chunk = 3200; // 100 ms
        for (qsizetype at = 0; at < samples.size(); at += chunk) {
            const QByteArray piece = samples.mid(at, chunk);
            if (::write(fd, piece.constData(), size_t(piece.size())) < 0)
                break;
            // Slightly less than the 100 ms a piece lasts, which leaves some time for the write
            // itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(95));
        }
        ::close(fd);
    }
    done = true;
}

} // namespace kolvi::test
