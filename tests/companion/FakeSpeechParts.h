#pragma once

#include "companion/services/SpeechPlayback.h"
#include "companion/state/VoiceState.h"
#include "core/YorbDebugLog.h"
#include "platform/ClockDelay.h"
#include "speech/output/SystemVoice.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QObject>
#include <QSignalBlocker>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace kolvi::test {

// Speech that plays on the fake clock: a spoken text plays for its duration (for ever when stuck).
class FakeSpeech : public SpeechPlayback {
public:
    explicit FakeSpeech(FakeClock& clock) : m_clock(clock) { }

    QStringList spoken;
    int stops = 0;
    // Texts the service refused.
    QStringList failed;
    bool fails = false;
    bool stuck = false;
    double seconds = 1.0;
    // How long the service takes before playback starts.
    std::chrono::milliseconds fetchTime{0};

    QCoro::Task<Result<>> speak(QString text, CancelTokenPtr cancel) override
    {
        if (fetchTime.count() > 0) {
            ClockDelay pause(m_clock, fetchTime, &m_context, cancel);
            co_await pause;
        }
        if (cancel && cancel->isCancelled())
            co_return Result<>::cancelled();
        if (fails) {
            failed << text;
            co_return Result<>::failure(Error::plain("speech", 500, "speech service unavailable"));
        }
        spoken << text;
        m_hasPlayer = true;
        m_playing = true;
        m_duration = seconds;
        m_end = stuck ? TimerHandle()
                      : m_clock.schedule(std::chrono::milliseconds(qint64(seconds * 1000)), &m_context,
                                         [this] { m_playing = false; });
        co_return Result<>::success();
    }
    void stop() override
    {
        ++stops;
        m_playing = false;
        m_end.cancel();
    }
    bool hasPlayer() const override { return m_hasPlayer; }
    bool isPlaying() const override { return m_playing; }
    double duration() const override { return m_hasPlayer ? m_duration : 0; }

private:
    FakeClock& m_clock;
    QObject m_context;
    bool m_hasPlayer = false;
    bool m_playing = false;
    double m_duration = 0;
    TimerHandle m_end;
};

// Done with each text at once, unless it keeps speaking until the test says it is done.
class FakeSystemVoice : public SystemVoice {
public:
    QStringList spoken;
    int stops = 0;
    bool keepsSpeaking = false;
    void speak(const QString& text) override
    {
        spoken << text;
        setSpeaking(keepsSpeaking);
    }
    void stop() override
    {
        ++stops;
        setSpeaking(false);
    }
    bool isSpeaking() const override { return m_speaking; }
    void finish() { setSpeaking(false); }

private:
    void setSpeaking(bool speaking)
    {
        if (std::exchange(m_speaking, speaking) != speaking)
            emit speakingChanged();
    }
    bool m_speaking = false;
};

// The diagnostic log of one test, in a folder of its own.
struct TestLog {
    QTemporaryDir folder;
    YorbDebugLog log;

    explicit TestLog(Clock& clock) : log(folder.path(), clock) { }

    QString text()
    {
        log.flush();
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// The voice state a part of a turn moves on, and each change it made. It logs into a log of its own,
// so the lines of the part under test stay as they were.
struct VoiceStateRecord {
    VoiceStateRecord(Clock& clock, CompanionVoiceState initial) : log(clock), voice(log.log, initial)
    {
        QObject::connect(&voice, &VoiceState::stateChanged, &voice,
                         [this](CompanionVoiceState state) { changes << state; });
    }
    CompanionVoiceState state() const { return voice.state(); }
    // Puts the state where another part would have, without counting it as a change.
    void preset(CompanionVoiceState state)
    {
        const QSignalBlocker blocker(voice);
        voice.setState(state);
    }

    TestLog log;
    VoiceState voice;
    QList<CompanionVoiceState> changes;
};

// Moves the clock on in small steps, so polls and plays interleave as they would in real time.
inline void runFor(FakeClock& clock, std::chrono::milliseconds span)
{
    using namespace std::chrono_literals;
    for (std::chrono::milliseconds done{0}; done < span; done += 10ms)
        clock.advance(10ms);
}

} // namespace kolvi::test
