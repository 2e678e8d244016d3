/*
 * Stands in for the speech provider, the microphone, the permission prompts and the waiting
 * between them, so that a test can drive the dictation engine step by step on one thread. The
 * fakes record what the engine asks of them and keep its callbacks, which the test then calls
 * itself. Where an asynchronous step matters, the fake passes through a Gate: the test holds it,
 * acts while the engine waits, then releases it and calls settle to let the continuation run.
 */
#pragma once

#include "speech/dictation/AudioCapture.h"
#include "speech/dictation/DictationPermissions.h"
#include "speech/dictation/PoclaTranscriptionProvider.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <utility>
#include <vector>

namespace kolvi::test {

// Lets queued callbacks (the engine's, the fakes') run.
inline void settle()
{
    // One pass isn't enough, because a callback that runs may queue another, as a released Gate
    // does with its zero timer.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Lets a test start a coroutine without awaiting it. A QCoro task runs at once up to its first
// suspension and goes on after its Task object is gone.
inline void detach(QCoro::Task<>)
{
}

// A way for a fake to hold an asynchronous step open until the test releases it. The held steps go
// on at a later turn of the event loop, as a real asynchronous step would.
class Gate {
public:
    bool isHeld() const { return m_held; }
    void hold() { m_held = true; }
    void release()
    {
        // Opens the gate at once for new arrivals, while those already waiting resume only when
        // the event loop runs. A test therefore needs settle after release.
        m_held = false;
        // With m_context as the receiver, the timer is dropped if the gate is destroyed first, so
        // the lambda can't run on a dead object.
        QTimer::singleShot(0, &m_context, [this] {
            // The list is emptied before anyone resumes: a resumed coroutine may reach a held gate
            // again and append to m_waiters, which would invalidate a loop running over it.
            for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
                waiter.resume();
        });
    }
    QCoro::Task<> pass()
    {
        if (!m_held)
            co_return;
        Passage passage{*this};
        co_await passage;
    }

private:
    struct Passage {
        Gate& gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { gate.m_waiters.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    bool m_held = false;
    std::vector<std::coroutine_handle<>> m_waiters;
    QObject m_context;
};

class FakeSession : public PoclaStreamingTranscriptionSession {
public:
    explicit FakeSession(double delay) : delay(delay) { }
    double finalTranscriptFallbackDelaySeconds() const override { return delay; }
    void appendAudioBuffer(const AudioBuffer& buffer) override
    {
        ++appended;
        // Exposes a wrong order, which the plain counters couldn't: audio that arrives once the
        // final text has been requested.
        appendedAfterFinalRequest += finalRequests > 0 ? 1 : 0;
        lastChannelCount = buffer.format().channelCount();
    }
    void requestFinalTranscript() override { ++finalRequests; }
    void cancel() override { cancelled = true; }

    double delay;
    // Audio appended after the final text was asked for is never recognized.
    int appended = 0;
    int appendedAfterFinalRequest = 0;
    int lastChannelCount = 0;
    int finalRequests = 0;
    bool cancelled = false;
};

// A provider whose sessions and callbacks the test drives.
class FakeProvider : public PoclaTranscriptionProvider {
public:
    QString displayName() const override { return QStringLiteral("Fake"); }
    bool requiresSpeechRecognitionPermission() const override { return requiresSpeech; }
    bool isConfigured() const override { return true; }
    std::optional<QString> unavailableExplanation() const override { return std::nullopt; }

    QCoro::Task<SessionStart> startStreamingSession(QStringList keyterms, TextCallback onTranscriptUpdate,
                                                    TextCallback onFinalTranscriptReady, ErrorCallback onError) override
    {
        // The count and the callbacks are stored before the gate, so a test can see the attempt
        // while the opening is held. The session is created after it, and takes the delay set at
        // that time.
        ++opened;
        this->keyterms = keyterms;
        update = std::move(onTranscriptUpdate);
        final = std::move(onFinalTranscriptReady);
        error = std::move(onError);
        co_await opening.pass();
        if (startError)
            co_return SessionStart{nullptr, startError};
        session = std::make_shared<FakeSession>(delay);
        co_return SessionStart{session, std::nullopt};
    }

    bool requiresSpeech = true;
    double delay = 0.8;
    std::optional<Error> startError;
    Gate opening;
    int opened = 0;
    QStringList keyterms;
    // These stay set after a dictation ends, which lets a test send a late result from an old
    // session.
    TextCallback update;
    TextCallback final;
    ErrorCallback error;
    std::shared_ptr<FakeSession> session;
};

class FakeCapture : public AudioCapture {
public:
    QCoro::Task<std::optional<Error>> start(BufferHandler handler) override
    {
        ++starts;
        // A failed start leaves handler empty, so isRunning stays false.
        if (startError)
            co_return startError;
        this->handler = std::move(handler);
        co_return std::nullopt;
    }
    void stop() override { handler = nullptr; }
    // Hands on what the device still held once the finishing gate opens.
    QCoro::Task<> finish() override
    {
        co_await finishing.pass();
        // The buffers go out before stop clears the handler. If stop was called while the gate was
        // held, feed finds no handler and they are dropped.
        for (const AudioBuffer& buffer : std::exchange(heldBack, {}))
            feed(buffer);
        stop();
    }
    bool isRunning() const { return bool(handler); }
    void feed(const AudioBuffer& buffer)
    {
        if (handler)
            handler(buffer);
    }

    std::optional<Error> startError;
    // Captured but not yet handed on.
    std::vector<AudioBuffer> heldBack;
    Gate finishing;
    BufferHandler handler;
    int starts = 0;
};

class FakePermissions : public DictationPermissions {
public:
    AuthorizationStatus microphoneAuthorization() const override { return microphone; }
    // The answer is returned but microphone keeps its value, so a status of notDetermined is still
    // notDetermined at the next start.
    QCoro::Task<bool> requestMicrophoneAccess() override
    {
        ++microphoneRequests;
        co_await request.pass();
        co_return microphoneAnswer;
    }
    AuthorizationStatus speechRecognitionAuthorization() const override { return speech; }
    QCoro::Task<AuthorizationStatus> requestSpeechRecognitionAuthorization() override
    {
        ++speechRequests;
        co_return speechAnswer;
    }

    AuthorizationStatus microphone = AuthorizationStatus::authorized;
    AuthorizationStatus speech = AuthorizationStatus::authorized;
    bool microphoneAnswer = true;
    AuthorizationStatus speechAnswer = AuthorizationStatus::authorized;
    Gate request;
    int microphoneRequests = 0;
    int speechRequests = 0;
};

} // namespace kolvi::test
