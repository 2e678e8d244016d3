/*
 * Turns one recognition into jobs on the backend's serial queue: the constructor posts the start
 * of an utterance, append() the converted samples, endAudio() the end and cancel() the clean-up.
 * The jobs hold the shared State, so they can still run after the task object is gone. The
 * backend's owner pointer tells whose utterance the decoder holds, and the append, end and cancel
 * jobs of another recognition leave it alone.
 */
#include "speech/dictation/PocketSphinxRecognitionTask.h"

#include "speech/dictation/AppleSpeechTranscriptionProvider.h"
#include "speech/dictation/PocketSphinxBackend.h"
#include "speech/dictation/PoclaPCM16AudioConverter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

namespace kolvi {

struct PocketSphinxRecognitionTask::State {
    SpeechRecognizer::ResultHandler handler; // main thread
    // Set by cancel() and read on the queue and the main thread, hence atomic.
    std::atomic<bool> cancelled{false};
    PoclaPCM16AudioConverter converter{16000}; // calling thread of append()
    QString lastHypothesis; // queue
    bool finished = false; // queue
};

namespace {

Error decodingError()
{
    return Error::plain(QStringLiteral("PocketSphinx"), 0, QStringLiteral("The speech decoder failed."));
}

} // namespace

PocketSphinxRecognitionTask::PocketSphinxRecognitionTask(std::shared_ptr<PocketSphinxBackend> backend,
                                                         SpeechRecognizer::ResultHandler handler)
    : m_backend(std::move(backend))
    , m_state(std::make_shared<State>())
{
    m_state->handler = std::move(handler);
    PocketSphinxBackend* backendOnQueue = m_backend.get();
    m_backend->post([backendOnQueue, state = m_state] {
        if (state->cancelled)
            return;
        PocketSphinxDecoder* decoder = backendOnQueue->decoder();
        if (!decoder || !decoder->startUtterance()) {
            state->finished = true;
            deliver(state, std::nullopt, AppleSpeechTranscriptionProvider::notAvailableError());
            return;
        }
        // Taking ownership shuts out an earlier recognition that was never ended: startUtterance()
        // has closed its utterance, and its remaining jobs now see a foreign owner and return.
        backendOnQueue->owner = state.get();
    });
}

PocketSphinxRecognitionTask::~PocketSphinxRecognitionTask()
{
    PocketSphinxRecognitionTask::cancel();
}

void PocketSphinxRecognitionTask::onMainThread(const std::shared_ptr<State>& state, std::function<void(State&)> work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = std::weak_ptr<State>(state), work = std::move(work)] {
            // Tested when the work runs, not when it is posted, so a result already on its way is
            // dropped by a cancel.
            const auto alive = weak.lock();
            if (alive && !alive->cancelled)
                work(*alive);
        },
        Qt::QueuedConnection);
}

void PocketSphinxRecognitionTask::deliver(const std::shared_ptr<State>& state, std::optional<RecognitionResult> result,
                                          std::optional<Error> error)
{
    onMainThread(state, [result = std::move(result), error = std::move(error)](State& alive) {
        if (alive.handler)
            alive.handler(result, error);
    });
}

void PocketSphinxRecognitionTask::append(const AudioBuffer& buffer)
{
    if (m_state->cancelled)
        return;
    auto samples = m_state->converter.convertToPCM16Data(buffer);
    if (!samples)
        return;
    PocketSphinxBackend* backendOnQueue = m_backend.get();
    m_backend->post([backendOnQueue, state = m_state, samples = std::move(*samples)] {
        if (state->cancelled || state->finished || backendOnQueue->owner != state.get())
            return;
        PocketSphinxDecoder* decoder = backendOnQueue->decoder();
        // Two bytes make a sample: 3200 bytes are 1600 samples, a tenth of a second at 16 kHz.
        if (!decoder->process(reinterpret_cast<const qint16*>(samples.constData()), size_t(samples.size() / 2))) {
            state->finished = true;
            decoder->endUtterance();
            backendOnQueue->owner = nullptr;
            deliver(state, std::nullopt, decodingError());
            return;
        }
        const QString hypothesis = decoder->hypothesis();
        // Most buffers don't change the text; only a new, non-empty hypothesis is worth a call on
        // the main thread.
        if (!hypothesis.isEmpty() && hypothesis != state->lastHypothesis) {
            state->lastHypothesis = hypothesis;
            deliver(state, RecognitionResult{hypothesis, false}, std::nullopt);
        }
    });
}

void PocketSphinxRecognitionTask::whenTakenIn(std::function<void()> takenIn)
{
    // The queue decodes in order: once it comes to this, every buffer appended before is decoded.
    m_backend->post(
        [state = m_state, takenIn = std::move(takenIn)] { onMainThread(state, [takenIn](State&) { takenIn(); }); });
}

void PocketSphinxRecognitionTask::endAudio()
{
    PocketSphinxBackend* backendOnQueue = m_backend.get();
    m_backend->post([backendOnQueue, state = m_state] {
        if (state->cancelled || state->finished || backendOnQueue->owner != state.get())
            return;
        state->finished = true;
        PocketSphinxDecoder* decoder = backendOnQueue->decoder();
        const bool ended = decoder->endUtterance();
        backendOnQueue->owner = nullptr;
        if (!ended) {
            deliver(state, std::nullopt, decodingError());
            return;
        }
        // Read after the utterance has ended, because the closing pass of the decoder can still
        // change words.
        deliver(state, RecognitionResult{decoder->hypothesis(), true}, std::nullopt);
    });
}

void PocketSphinxRecognitionTask::cancel()
{
    // The exchange lets only the first call post the clean-up, so the destructor's call after an
    // explicit cancel does nothing.
    if (m_state->cancelled.exchange(true))
        return;
    PocketSphinxBackend* backendOnQueue = m_backend.get();
    m_backend->post([backendOnQueue, state = m_state] {
        // Another recognition may have taken the decoder since; its utterance must not be ended
        // from here.
        if (backendOnQueue->owner != state.get())
            return;
        backendOnQueue->decoder()->endUtterance();
        backendOnQueue->owner = nullptr;
    });
}

} // namespace kolvi
