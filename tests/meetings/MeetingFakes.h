#pragma once

#include "meetings/MeetingSpeechEngine.h"
#include "meetings/UtteranceRecognizer.h"
#include "speech/dictation/AudioCapture.h"

#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kolvi::test {

// A source the test speaks through: start() opens at once (or fails), push() hands a block to the
// feed as the capture thread would.
class FakeCapture : public AudioCapture {
public:
    struct State {
        std::optional<Error> failure;
        bool open = false;
        int starts = 0;
        BufferHandler handler;
    };

    explicit FakeCapture(std::shared_ptr<State> state) : m_state(std::move(state)) { }
    ~FakeCapture() override { stop(); }

    QCoro::Task<std::optional<Error>> start(BufferHandler handler) override
    {
        ++m_state->starts;
        if (m_state->failure)
            co_return m_state->failure;
        m_state->open = true;
        m_state->handler = std::move(handler);
        co_return std::nullopt;
    }
    void stop() override
    {
        m_state->open = false;
        m_state->handler = nullptr;
    }

private:
    std::shared_ptr<State> m_state;
};

// What one fake recognizer hears and says, shared with the test; safe from both threads.
class FakeSide {
public:
    // The next block processed ends an utterance with this text.
    void say(const QString& text)
    {
        std::lock_guard lock(m_mutex);
        m_saying << text;
    }
    void sayAtFinish(const QString& text)
    {
        std::lock_guard lock(m_mutex);
        m_atFinish << text;
    }
    void failLoading() { m_loadFails = true; }
    // Holds the recognizer inside process() or finish() until released.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_wake.notify_all();
    }
    qsizetype receivedBytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    bool isWaitingInside() const
    {
        std::lock_guard lock(m_mutex);
        return m_waitingInside;
    }

    // The recognizer's side.
    bool load() const { return !m_loadFails; }
    QStringList process(const QByteArray& samples)
    {
        std::unique_lock lock(m_mutex);
        waitWhileHeld(lock);
        m_received += samples.size();
        return std::exchange(m_saying, {});
    }
    QStringList finish()
    {
        std::unique_lock lock(m_mutex);
        waitWhileHeld(lock);
        return std::exchange(m_atFinish, {});
    }

private:
    void waitWhileHeld(std::unique_lock<std::mutex>& lock)
    {
        m_waitingInside = m_held;
        m_wake.wait(lock, [this] { return !m_held; });
        m_waitingInside = false;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QStringList m_saying;
    QStringList m_atFinish;
    qsizetype m_received = 0;
    bool m_held = false;
    bool m_waitingInside = false;
    bool m_loadFails = false;
};

class FakeRecognizer : public UtteranceRecognizer {
public:
    explicit FakeRecognizer(std::shared_ptr<FakeSide> side) : m_side(std::move(side)) { }
    bool load() override { return m_side->load(); }
    QStringList process(const QByteArray& samples) override { return m_side->process(samples); }
    QStringList finish() override { return m_side->finish(); }

private:
    std::shared_ptr<FakeSide> m_side;
};

// Hands out a recognizer of each side in turn: the first made is "you", the second "others".
class FakeEngine : public MeetingSpeechEngine {
public:
    FakeEngine(QList<QLocale> locales, std::vector<std::shared_ptr<FakeSide>> sides)
        : m_locales(std::move(locales))
        , m_sides(std::move(sides))
    {
    }
    QList<QLocale> supportedLocales() const override { return m_locales; }
    std::unique_ptr<UtteranceRecognizer> recognizer(const QLocale&) const override
    {
        return std::make_unique<FakeRecognizer>(m_sides[m_made++ % m_sides.size()]);
    }

private:
    QList<QLocale> m_locales;
    std::vector<std::shared_ptr<FakeSide>> m_sides;
    mutable size_t m_made = 0;
};

} // namespace kolvi::test
