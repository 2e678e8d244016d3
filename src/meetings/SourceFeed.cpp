#include "meetings/SourceFeed.h"

#include "meetings/AudioBacklog.h"
#include "meetings/UtteranceRecognizer.h"
#include "platform/SerialQueue.h"
#include "speech/dictation/PoclaPCM16AudioConverter.h"

#include <QCoroFuture>
#include <QPromise>

#include <atomic>
#include <mutex>
#include <thread>

namespace kolvi {

namespace {

// 16 kHz mono 16-bit, as the sources are asked for: taken as it comes.
bool isRecognizerFormat(const QAudioFormat& format)
{
    return format.sampleRate() == 16000 && format.channelCount() == 1 && format.sampleFormat() == QAudioFormat::Int16;
}

} // namespace

// What the threads of a feed use; it outlives the feed when the recognizer is still busy.
// The queue is the last member, so it stops before the rest goes.
struct SourceFeed::Worker {
    Worker(SourceFeed* feed, std::unique_ptr<UtteranceRecognizer> recognizer, qsizetype backlogBytes,
           const QString& label)
        : feed(feed)
        , recognizer(std::move(recognizer))
        , backlog(backlogBytes)
        , queue(label)
    {
    }

    // Runs fn on the main thread unless the feed has gone by then; from any thread.
    void toFeed(std::function<void()> fn)
    {
        std::lock_guard lock(handing);
        if (!abandoned)
            QMetaObject::invokeMethod(feed, std::move(fn), Qt::QueuedConnection);
    }

    // On the capture thread.
    void take(const AudioBuffer& buffer, const Admission& admits)
    {
        if (admits && !admits())
            return;
        auto samples =
            isRecognizerFormat(buffer.format()) ? std::optional(buffer.data()) : converter.convertToPCM16Data(buffer);
        if (!samples)
            return;
        const AudioBacklog::Added added = backlog.add(std::move(*samples));
        if (added.startedDropping)
            toFeed([feed = feed] { emit feed->fellBehind(); });
        if (added.wasEmpty)
            queue.post([this] { recognizeWaiting(); });
    }

    // On the worker.
    void recognizeWaiting()
    {
        while (!abandoned) {
            const auto block = backlog.take();
            if (!block)
                return;
            deliver(recognizer->process(*block));
        }
    }

    // On the worker.
    void deliver(const QStringList& texts)
    {
        for (const QString& text : texts)
            toFeed([feed = feed, text] { emit feed->heard(text); });
    }

    SourceFeed* const feed; // touched on the main thread only
    std::unique_ptr<UtteranceRecognizer> recognizer; // worker thread
    PoclaPCM16AudioConverter converter{16000}; // capture thread
    AudioBacklog backlog;
    std::atomic<bool> abandoned{false};
    // Held while something is handed to the feed, and while the feed leaves: once it has left
    // (abandoned, under the lock) nothing refers to it any more.
    std::mutex handing;
    SerialQueue queue;
};

SourceFeed::SourceFeed(MeetingSpeaker speaker, std::unique_ptr<AudioCapture> capture,
                       std::unique_ptr<UtteranceRecognizer> recognizer, Admission admits, qsizetype backlogBytes,
                       QObject* parent)
    : QObject(parent)
    , m_speaker(speaker)
    , m_admits(std::move(admits))
    , m_capture(std::move(capture))
    , m_worker(std::make_unique<Worker>(this, std::move(recognizer), backlogBytes,
                                        QStringLiteral("kolvi.meeting.") + rawValue(speaker)))
{
}

SourceFeed::~SourceFeed()
{
    closeCapture();
    {
        std::lock_guard lock(m_worker->handing);
        m_worker->abandoned = true;
    }
    m_worker->backlog.clear();
    // The recognizer may be in the middle of a long piece of work: it ends on a thread of its own.
    std::thread([worker = std::move(m_worker)]() mutable { worker.reset(); }).detach();
}

QCoro::Task<bool> SourceFeed::loadRecognizer()
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> loaded = promise->future();
    promise->start();
    m_worker->queue.post([worker = m_worker.get(), promise] {
        promise->addResult(!worker->abandoned && worker->recognizer->load());
        promise->finish();
    });
    // Awaited as a named future: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<void> loading(loaded);
    co_await loading;
    co_return loaded.resultCount() > 0 && loaded.result();
}

QCoro::Task<std::optional<Error>> SourceFeed::openCapture()
{
    m_captureOpen = true;
    QCoro::Task<std::optional<Error>> opening = m_capture->start(
        [worker = m_worker.get(), admits = m_admits](const AudioBuffer& buffer) { worker->take(buffer, admits); });
    co_return co_await opening;
}

void SourceFeed::closeCapture()
{
    if (!m_captureOpen)
        return;
    m_captureOpen = false;
    m_capture->stop();
}

void SourceFeed::finish()
{
    m_worker->queue.post([worker = m_worker.get()] {
        worker->recognizeWaiting();
        if (worker->abandoned)
            return;
        worker->deliver(worker->recognizer->finish());
        worker->toFeed([feed = worker->feed] {
            feed->m_isFinished = true;
            emit feed->finished();
        });
    });
}

} // namespace kolvi
