#include "support/SinkRecorder.h"

#include <cstring>

namespace kolvi::test {

SinkRecorder::SinkRecorder()
{
    m_process.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("speaker.monitor"), QStringLiteral("--raw"),
                                              QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
                                              QStringLiteral("--channels=1")});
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
    m_samples += m_process.readAllStandardOutput();
}

int SinkRecorder::peak()
{
    stop();
    int loudest = 0;
    for (qsizetype i = 0; i + 1 < m_samples.size(); i += 2) {
        qint16 sample = 0;
        std::memcpy(&sample, m_samples.constData() + i, 2);
        loudest = std::max(loudest, std::abs(int(sample)));
    }
    return loudest;
}

} // namespace kolvi::test
