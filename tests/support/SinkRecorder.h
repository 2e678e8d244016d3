#pragma once

#include <QByteArray>
#include <QProcess>

namespace kolvi::test {

// Records what the test desktop's null sink "speaker" plays, from its monitor source, from
// construction until stop().
class SinkRecorder {
public:
    SinkRecorder();
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    void stop();
    // The loudest sample heard so far; the recording goes on. Sound reaches the monitor some time
    // after it was played: wait for it rather than look once.
    int loudestSoFar();

private:
    void take(const QByteArray& bytes);

    QProcess m_process;
    QByteArray m_samples;
    int m_loudest = 0;
};

} // namespace kolvi::test
