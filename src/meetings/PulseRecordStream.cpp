/*
 * Records from one Pulse source on the client library's threaded loop. start creates a context and
 * returns to the loop; once the context is ready its callback connects the stream, and once the
 * stream is ready the waiting start gets its answer. onRead then passes each fragment to the
 * handler. The loop's lock guards the context, stream, handler and opening: callers take it
 * through LoopLock, while callbacks already run with it held.
 */
#include "meetings/PulseRecordStream.h"

#include <QCoroFuture>
#include <QPromise>

namespace kolvi {

// The answer of one start: settled once, when the stream records or fails.
struct PulseRecordStream::Opening {
    // An empty optional means that recording has begun; otherwise it holds the error.
    QPromise<std::optional<Error>> promise;
    bool settled = false;
};

namespace {

Error pulseError(const PulseCalls& pulse, const QString& what, int code)
{
    return Error::plain(QStringLiteral("PulseAudio"), code,
                        what + QStringLiteral(": ") + QString::fromUtf8(pulse.pa_strerror(code)));
}

Error unavailable(const MediaLibrary& library)
{
    return Error::plain(QStringLiteral("PulseAudio"), 0, library.loadError());
}

// Holds the loop's lock for a scope.
class LoopLock {
public:
    LoopLock(const PulseCalls& pulse, pa_threaded_mainloop* loop) : m_pulse(pulse), m_loop(loop)
    {
        m_pulse.pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { m_pulse.pa_threaded_mainloop_unlock(m_loop); }
    // A copy would unlock the loop a second time.
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    const PulseCalls& m_pulse;
    pa_threaded_mainloop* m_loop;
};

} // namespace

PulseRecordStream::PulseRecordStream(QByteArray source, QByteArray streamName, MediaLibrary& library)
    : m_source(std::move(source))
    , m_streamName(std::move(streamName))
    , m_library(library)
{
    MediaBackends* backends = library.open();
    if (!backends)
        return;
    // Stays null together with m_loop when the library didn't open, so the other methods need to
    // test only m_loop.
    m_pulse = &backends->pulse();
    m_loop = m_pulse->pa_threaded_mainloop_new();
    m_pulse->pa_threaded_mainloop_start(m_loop);
}

PulseRecordStream::~PulseRecordStream()
{
    if (!m_loop)
        return;
    {
        // The lock is released at the end of this scope, before the loop is stopped. Stopping
        // waits for the loop's thread, which couldn't finish while the lock was held here.
        LoopLock lock(*m_pulse, m_loop);
        closeLocked();
    }
    m_pulse->pa_threaded_mainloop_stop(m_loop);
    m_pulse->pa_threaded_mainloop_free(m_loop);
}

QCoro::Task<std::optional<Error>> PulseRecordStream::start(BufferHandler handler)
{
    if (!m_loop)
        co_return unavailable(m_library);
    // Shared, because this coroutine and the member both use it, and closeLocked drops the
    // member's reference.
    auto opening = std::make_shared<Opening>();
    QFuture<std::optional<Error>> answer = opening->promise.future();
    opening->promise.start();
    {
        // Held over the whole setup, so no callback sees it half done. It is released before the
        // wait below, as the loop's thread needs it to make progress.
        LoopLock lock(*m_pulse, m_loop);
        // A second start replaces the first: the old stream goes, and a start still waiting is
        // told that the recording was closed. The new handler and opening are set after this
        // because it clears both.
        closeLocked();
        m_handler = std::move(handler);
        m_opening = opening;
        m_context = m_pulse->pa_context_new(m_pulse->pa_threaded_mainloop_get_api(m_loop), "Kolvi");
        m_pulse->pa_context_set_state_callback(m_context, &PulseRecordStream::onContextState, this);
        // Only begins to connect; the outcome comes through onContextState. The flag keeps the
        // client library from launching a server itself.
        if (m_pulse->pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            settle(pulseError(*m_pulse, QStringLiteral("The sound server can't be reached"),
                              m_pulse->pa_context_errno(m_context)));
    }
    // Awaited as a named future: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<void> waiting(answer);
    co_await waiting;
    // A future can end without a result when its promise is cancelled, and result() may not be
    // read then.
    if (answer.resultCount() == 0)
        co_return Error::plain(QStringLiteral("PulseAudio"), 0, QStringLiteral("The recording was closed."));
    co_return answer.result();
}

// Callbacks run under the same lock, so the handler is not running and won't be called again once
// this returns. Must not be called from the handler itself: that runs on the loop's thread, where
// the lock can't be taken.
void PulseRecordStream::stop()
{
    if (!m_loop)
        return;
    LoopLock lock(*m_pulse, m_loop);
    closeLocked();
}

void PulseRecordStream::closeLocked()
{
    // Does nothing when the start already has its answer.
    settle(Error::plain(QStringLiteral("PulseAudio"), 0, QStringLiteral("The recording was closed.")));
    m_opening.reset();
    m_handler = nullptr;
    if (m_stream) {
        // The callbacks go before the disconnect, which changes the state and would otherwise call
        // back into an object being closed. The same holds for the context, which goes after the
        // stream made from it.
        m_pulse->pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        m_pulse->pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        m_pulse->pa_stream_disconnect(m_stream);
        m_pulse->pa_stream_unref(m_stream);
        // Cleared so that closing twice, as stop followed by the destructor does, releases nothing
        // twice.
        m_stream = nullptr;
    }
    if (m_context) {
        m_pulse->pa_context_set_state_callback(m_context, nullptr, nullptr);
        m_pulse->pa_context_disconnect(m_context);
        m_pulse->pa_context_unref(m_context);
        m_context = nullptr;
    }
}

void PulseRecordStream::settle(std::optional<Error> outcome)
{
    // The first outcome wins. A stream that became ready is later closed through here too, and its
    // finished promise must not be touched again.
    if (!m_opening || m_opening->settled)
        return;
    m_opening->settled = true;
    m_opening->promise.addResult(std::move(outcome));
    m_opening->promise.finish();
}

void PulseRecordStream::onContextState(pa_context* context, void* self)
{
    auto* stream = static_cast<PulseRecordStream*>(self);
    switch (stream->m_pulse->pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // A stream can be connected only once its context is ready.
        stream->connectStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        stream->settle(pulseError(*stream->m_pulse, QStringLiteral("The sound server can't be reached"),
                                  stream->m_pulse->pa_context_errno(context)));
        break;
    // The states on the way to ready need no action.
    default:
        break;
    }
}

void PulseRecordStream::connectStream()
{
    // The server converts the source to this format, so the handler gets 16 kHz mono whatever the
    // device delivers.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(sampleRate), 1};
    m_stream = m_pulse->pa_stream_new(m_context, m_streamName.constData(), &spec, nullptr);
    if (!m_stream) {
        settle(
            pulseError(*m_pulse, QStringLiteral("The recording can't be made"), m_pulse->pa_context_errno(m_context)));
        return;
    }
    // Set before connecting, so that no change of state is missed.
    m_pulse->pa_stream_set_state_callback(m_stream, &PulseRecordStream::onStreamState, this);
    m_pulse->pa_stream_set_read_callback(m_stream, &PulseRecordStream::onRead, this);
    pa_buffer_attr attributes;
    // The value -1 leaves a field to the server; tlength, prebuf and minreq matter only for
    // playback.
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(-1);
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    // In bytes: 1024 frames of 2 bytes make 2048, or 64 ms at 16 kHz. The latency flag below asks
    // the server to fit the source's latency to this size.
    attributes.fragsize = uint32_t(framesPerFragment * 2);
    if (m_pulse->pa_stream_connect_record(m_stream, m_source.constData(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        settle(pulseError(*m_pulse, QStringLiteral("The recording can't be started"),
                          m_pulse->pa_context_errno(m_context)));
}

void PulseRecordStream::onStreamState(pa_stream* paStream, void* self)
{
    auto* stream = static_cast<PulseRecordStream*>(self);
    switch (stream->m_pulse->pa_stream_get_state(paStream)) {
    case PA_STREAM_READY:
        stream->settle(std::nullopt);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        stream->settle(pulseError(*stream->m_pulse, QStringLiteral("The recording can't be started"),
                                  stream->m_pulse->pa_context_errno(stream->m_pulse->pa_stream_get_context(paStream))));
        break;
    default:
        break;
    }
}

void PulseRecordStream::onRead(pa_stream* paStream, size_t, void* self)
{
    auto* stream = static_cast<PulseRecordStream*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    // One callback may stand for several fragments, so it reads until none is left.
    while (stream->m_pulse->pa_stream_readable_size(paStream) > 0) {
        // Zero bytes means that the buffer is empty, and then there is nothing to drop.
        if (stream->m_pulse->pa_stream_peek(paStream, &data, &bytes) < 0 || bytes == 0)
            return;
        // A hole in the stream (no data) is silence for the listener.
        const QByteArray samples =
            data ? QByteArray(static_cast<const char*>(data), qsizetype(bytes)) : QByteArray(qsizetype(bytes), '\0');
        // Releases the memory that data points to, which is why samples holds a copy. A hole has
        // to be dropped as well, or the next peek would return it again.
        stream->m_pulse->pa_stream_drop(paStream);
        if (stream->m_handler)
            stream->m_handler(AudioBuffer::fromInt16(samples, sampleRate, 1));
    }
}

// Uses a plain loop of its own, run here on the caller's thread, so it needs no lock and leaves
// any recording alone.
bool PulseRecordStream::serverReachable(std::chrono::milliseconds within, MediaLibrary& library)
{
    MediaBackends* backends = library.open();
    if (!backends)
        return false;
    const PulseCalls* pulse = &backends->pulse();
    pa_mainloop* loop = pulse->pa_mainloop_new();
    pa_context* context = pulse->pa_context_new(pulse->pa_mainloop_get_api(loop), "Kolvi");
    bool reachable = false;
    if (pulse->pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            const pa_context_state_t state = pulse->pa_context_get_state(context);
            // Stops at a final answer, either ready or failed or terminated; the states between
            // keep the loop going.
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) {
                reachable = state == PA_CONTEXT_READY;
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            // The time left is in microseconds, so 500 ms starts as 500000, and shrinks with each
            // pass. It is tested first because a negative timeout would make the poll wait without
            // limit.
            if (left.count() <= 0 || pulse->pa_mainloop_prepare(loop, int(left.count())) < 0
                || pulse->pa_mainloop_poll(loop) < 0 || pulse->pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pulse->pa_context_disconnect(context);
    }
    pulse->pa_context_unref(context);
    pulse->pa_mainloop_free(loop);
    return reachable;
}

} // namespace kolvi
