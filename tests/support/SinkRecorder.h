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
    // The loudest sample heard (stops the recording).
    int peak();

private:
    QProcess m_process;
    QByteArray m_samples;
};

} // namespace kolvi::test
