/*
 * Runs parec as a child process that writes raw 16-bit mono samples to its standard output, and
 * keeps the peak of them. Output is drained when the loudest sample is asked for and once more
 * when the recording stops; both go through take.
 */
#include "support/SinkRecorder.h"

#include <cstring>

namespace kolvi::test {

SinkRecorder::SinkRecorder()
{
    m_process.start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QStringLiteral("speaker.monitor"), QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"), QStringLiteral("--channels=1")});
    m_process.waitForStarted(5000);
}

SinkRecorder::~SinkRecorder()
{
    stop();
}

void SinkRecorder::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    m_process.waitForFinished(5000);
    // What arrived between the last look and the exit still counts.
    take(m_process.readAllStandardOutput());
}

int SinkRecorder::loudestSoFar()
{
    take(m_process.readAllStandardOutput());
    return m_loudest;
}

void SinkRecorder::take(const QByteArray& bytes)
{
    // Samples are two bytes: an odd byte waits for its pair.
    const qsizetype from = m_samples.size() & ~qsizetype(1);
    // With 3 bytes held, from is 2, so the leftover byte is decoded together with the first new
    // one.
    m_samples += bytes;
    for (qsizetype i = from; i + 1 < m_samples.size(); i += 2) {
        qint16 sample = 0;
        std::memcpy(&sample, m_samples.constData() + i, 2);
        m_loudest = std::max(m_loudest, std::abs(int(sample)));
    }
}

} // namespace kolvi::test
