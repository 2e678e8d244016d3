/*
 * Runs a meeting as coroutines that share one set of members. start() waits for an unfinished
 * start or stop, has openFeeds() build a feed per speaker, and takes the feeds over only once all
 * are open. Texts the feeds hear pass through appendResult() into the transcript and on to the
 * published segments. stop() closes the captures, lets the recognizers finish and builds the
 * recording from the sorted transcript. The starting and stopping flags keep other starts out
 * across the awaits, until settle() lowers them.
 */
#include "meetings/YorbMeetingTranscriber.h"

#include "core/YorbDebugLog.h"
#include "meetings/MeetingLocale.h"
#include "meetings/MeetingTranscriptionError.h"
#include "meetings/OwnPlaybackGate.h"
#include "meetings/PocketSphinxMeetingEngine.h"
#include "meetings/PulseRecordStream.h"
#include "meetings/SourceFeed.h"
#include "platform/NextSignal.h"
#include "platform/OwnerLives.h"
#include "platform/SignalOrDeadline.h"
#include "speech/dictation/MicrophoneCapture.h"
#include "speech/dictation/PocketSphinxDecoder.h"

#include <QPointer>

#include <algorithm>

namespace kolvi {

YorbMeetingTranscriber::Dependencies YorbMeetingTranscriber::systemDependencies(OwnSpeech* ownSpeech, YorbDebugLog& log)
{
    Dependencies d;
    d.engine = std::make_unique<PocketSphinxMeetingEngine>(PocketSphinxDecoder::defaultModelRoot());
    d.makeCapture = [](MeetingSpeaker speaker) -> std::unique_ptr<AudioCapture> {
        if (speaker == MeetingSpeaker::you)
            return std::make_unique<MicrophoneCapture>(MediaLibrary::shared());
        return std::make_unique<PulseRecordStream>(PulseRecordStream::defaultMonitor,
                                                   QByteArrayLiteral("Meeting transcription"), MediaLibrary::shared());
    };
    d.ownSpeech = ownSpeech;
    d.clock = &Clock::system();
    d.log = &log;
    // The locale functions and the backlog size stay unset here; the constructor fills them in.
    return d;
}

YorbMeetingTranscriber::YorbMeetingTranscriber(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_d(std::move(dependencies))
{
    Q_ASSERT(m_d.clock && m_d.log);
    if (!m_d.currentLocale)
        m_d.currentLocale = [] { return QLocale(); };
    if (!m_d.preferredLanguages)
        m_d.preferredLanguages = [] { return QLocale::system().uiLanguages(); };
    if (m_d.backlogBytes <= 0)
        m_d.backlogBytes = SourceFeed::defaultBacklogBytes;
    // As a child object the gate is deleted by ~QObject, after the member feeds that hold its
    // admission function.
    m_gate = new OwnPlaybackGate(m_d.ownSpeech, *m_d.clock, this);
}

// Defined here because destroying the feeds needs the complete SourceFeed, which the header only
// declares.
YorbMeetingTranscriber::~YorbMeetingTranscriber() = default;

QCoro::Task<Result<>> YorbMeetingTranscriber::start(CancelTokenPtr cancel)
{
    const QPointer<YorbMeetingTranscriber> alive(this);
    QCoro::Task<bool> settling = waitUntilSettled();
    // False means this object is gone, so the way out touches no member.
    if (!co_await settling)
        co_return Result<>::cancelled();
    // Checked after the wait, since an earlier start may have succeeded meanwhile.
    if (m_isRecording)
        co_return Result<>::success();
    if (cancel && cancel->isCancelled())
        co_return Result<>::cancelled();
    // No await lies between the end of the wait and this flag, so no other start slips in. From
    // here on, every way out that finds this object alive has to call settle(), or later starts
    // would wait forever.
    m_isStarting = true;
    publishSegments({});
    m_transcript.clear();
    setElapsed(0);
    // Time runs from before the models load: if loading takes 3 s, the first segment can't have an
    // offset below 3.
    m_startedAt = m_d.clock->now();

    // Filled by reference and declared before the task that uses it, so it outlives that task.
    // Until it is moved, m_feeds is empty and appendResult() drops whatever is heard.
    std::vector<std::unique_ptr<SourceFeed>> feeds;
    QCoro::Task<Result<>> opening = openFeeds(feeds);
    Result<> opened = co_await opening;
    if (!alive)
        co_return Result<>::cancelled();
    // openFeeds() doesn't get the token, so a cancel during loading takes effect only here; an
    // error from opening takes precedence.
    if (opened.isSuccess() && cancel && cancel->isCancelled())
        opened = Result<>::cancelled();
    if (!opened.isSuccess()) {
        // The feeds opened so far close as they go.
        m_startedAt.reset();
        // Comes after the reset, because a start waiting for the signal may begin here and set its
        // own start time.
        settle();
        co_return opened;
    }
    m_feeds = std::move(feeds);
    setRecording(true);
    // Computed from the start time instead of counted up, so late ticks don't add up to an error.
    m_elapsedTimer = m_d.clock->repeat(elapsedInterval, this, [this] {
        if (m_startedAt)
            setElapsed(double(m_startedAt->msecsTo(m_d.clock->now())) / 1000.0);
    });
    log(QStringLiteral("meeting transcription started"));
    // The recording flag is already up, so a start that waited finds a meeting running and returns
    // success.
    settle();
    co_return Result<>::success();
}

QCoro::Task<bool> YorbMeetingTranscriber::waitUntilSettled()
{
    // Several starts may wait: the first one resumed starts, and the others wait for it in turn.
    while (m_isStarting || m_isStopping) {
        // Built before the await: GCC 12 destroys temporaries of an awaited expression twice.
        auto settledNow = ifOwnerLives(this, NextSignal(this, &YorbMeetingTranscriber::settled));
        if (!co_await std::move(settledNow))
            co_return false;
    }
    co_return true;
}

// The flags drop before the signal, since a waiter checks them again when it resumes and would
// otherwise go back to waiting.
void YorbMeetingTranscriber::settle()
{
    m_isStarting = false;
    m_isStopping = false;
    emit settled();
}

// Captures are opened only after both models have loaded, so a missing model ends the start before
// the microphone is opened.
QCoro::Task<Result<>> YorbMeetingTranscriber::openFeeds(std::vector<std::unique_ptr<SourceFeed>>& feeds)
{
    const auto locale =
        MeetingLocale::resolve(m_d.engine->supportedLocales(), m_d.currentLocale(), m_d.preferredLanguages());
    if (!locale)
        co_return Result<>::failure(MeetingTranscriptionError::speechModelUnavailableError());
    // Logged with a hyphen, "en_US" as "en-US".
    log(QStringLiteral("meeting locale resolved → ") + locale->name().replace(QLatin1Char('_'), QLatin1Char('-')));

    feeds.reserve(2);
    for (const MeetingSpeaker speaker : {MeetingSpeaker::you, MeetingSpeaker::others}) {
        auto recognizer = m_d.engine->recognizer(*locale);
        if (!recognizer)
            co_return Result<>::failure(MeetingTranscriptionError::speechModelUnavailableError());
        feeds.push_back(makeFeed(speaker, std::move(recognizer)));
    }
    // Both models load at once, each on its feed's worker.
    const std::chrono::milliseconds loadStart = m_d.clock->monotonic();
    std::vector<QCoro::Task<bool>> loading;
    loading.reserve(feeds.size());
    // A QCoro task starts running when it is called, so this loop sets both loads going before the
    // first is awaited.
    for (const auto& feed : feeds)
        loading.push_back(feed->loadRecognizer());
    const QPointer<YorbMeetingTranscriber> alive(this);
    bool allLoaded = true;
    // Each load is awaited even after one has failed, so none is still running when the caller
    // destroys the feeds. The loop uses locals only, which is why alive is checked once, after it.
    for (auto& load : loading) {
        const bool loaded = co_await load;
        allLoaded = allLoaded && loaded;
    }
    if (!alive)
        co_return Result<>::cancelled();
    if (!allLoaded)
        co_return Result<>::failure(MeetingTranscriptionError::speechModelUnavailableError());
    log(QStringLiteral("meeting recognizers loaded in %1 ms").arg((m_d.clock->monotonic() - loadStart).count()));

    for (const auto& feed : feeds) {
        QCoro::Task<std::optional<Error>> opening = feed->openCapture();
        const std::optional<Error> error = co_await opening;
        if (!alive)
            co_return Result<>::cancelled();
        if (error)
            co_return Result<>::failure(*error);
    }
    co_return Result<>::success();
}

std::unique_ptr<SourceFeed> YorbMeetingTranscriber::makeFeed(MeetingSpeaker speaker,
                                                             std::unique_ptr<UtteranceRecognizer> recognizer)
{
    // The microphone's feed gets an empty admission function; the gate applies to what the
    // computer plays, where the program's own voice would turn up.
    SourceFeed::Admission admits;
    if (speaker == MeetingSpeaker::others)
        admits = m_gate->admission();
    auto feed = std::make_unique<SourceFeed>(speaker, m_d.makeCapture(speaker), std::move(recognizer),
                                             std::move(admits), m_d.backlogBytes);
    connect(feed.get(), &SourceFeed::heard, this,
            [this, speaker](const QString& text) { appendResult(speaker, text); });
    connect(feed.get(), &SourceFeed::fellBehind, this, [this, speaker] {
        log(QStringLiteral("meeting audio (") + rawValue(speaker)
            + QStringLiteral(") dropped: the recognizer fell two minutes behind"));
    });
    return feed;
}

QCoro::Task<std::optional<YorbMeetingTranscriber::Recording>> YorbMeetingTranscriber::stop()
{
    // A second stop during the wait below finds the recording flag down and returns nothing.
    if (!m_isRecording || !m_startedAt)
        co_return std::nullopt;
    // Raised before setRecording() emits, so a start made in answer to that signal waits for this
    // stop.
    m_isStopping = true;
    setRecording(false);
    m_elapsedTimer.cancel();
    for (const auto& feed : m_feeds)
        feed->closeCapture();
    for (const auto& feed : m_feeds)
        feed->finish();

    const QPointer<YorbMeetingTranscriber> alive(this);
    QCoro::Task<bool> waiting = waitForFeeds();
    const bool finished = co_await waiting;
    if (!alive)
        co_return std::nullopt;
    if (!finished)
        log(QStringLiteral("meeting recognizers didn't finish within %1 s; stopping with what they heard")
                .arg(stopTimeout.count()));
    // Ends the feeds' signals, so a recognizer that overran the deadline can't add to the
    // transcript after the final segments are published.
    m_feeds.clear();

    const QDateTime endedAt = m_d.clock->now();
    const QDateTime startedAt = *m_startedAt;
    publishSegments(m_transcript.sorted());
    m_startedAt.reset();
    setElapsed(0);
    log(QStringLiteral("meeting transcription stopped (%1 segments)").arg(m_segments.size()));
    // Copied before settle(), which may let a waiting start empty m_segments.
    std::optional<Recording> recording;
    if (!m_segments.isEmpty())
        recording = Recording{m_segments, startedAt, endedAt};
    // A start that waited for this stop begins now, and clears the segments published above.
    settle();
    co_return recording;
}

QCoro::Task<bool> YorbMeetingTranscriber::waitForFeeds()
{
    using std::chrono::milliseconds;
    // One deadline covers both feeds: if the first takes 10 of the 15 s, the second has 5 left.
    // The monotonic clock keeps a change of the system time from moving it.
    const milliseconds deadline = m_d.clock->monotonic() + stopTimeout;
    // The feeds finish side by side; waiting on each in turn takes as long as the slowest.
    std::vector<QPointer<SourceFeed>> feeds;
    for (const auto& feed : m_feeds)
        feeds.emplace_back(feed.get());
    for (const QPointer<SourceFeed>& feed : feeds) {
        // A feed that finished during an earlier wait has already sent its signal; waiting for
        // another would last until the deadline.
        if (!feed || feed->isFinished())
            continue;
        const milliseconds left = deadline - m_d.clock->monotonic();
        if (left <= milliseconds(0))
            co_return false;
        SignalOrDeadline wait(*m_d.clock, left, feed.data(), &SourceFeed::finished);
        if (!co_await wait)
            co_return false;
    }
    co_return true;
}

void YorbMeetingTranscriber::appendResult(MeetingSpeaker speaker, const QString& text)
{
    // Results count while recording and also during a stop, when the feeds still exist and deliver
    // their last utterances.
    if (!m_startedAt || (!m_isRecording && m_feeds.empty()))
        return;
    // Timed by the arrival of the text, not by when it was spoken: 75,500 ms after the start gives
    // 75.5.
    const double offset = double(m_startedAt->msecsTo(m_d.clock->now())) / 1000.0;
    m_transcript.append(speaker, text, offset);
    // A result dropped as an echo leaves the transcript as it was, and then nothing is published.
    if (m_transcript.segments() != m_segments)
        publishSegments(m_transcript.segments());
}

void YorbMeetingTranscriber::publishSegments(QList<MeetingSegment> segments)
{
    m_segments = std::move(segments);
    emit segmentsChanged();
}

void YorbMeetingTranscriber::setRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    emit isRecordingChanged();
}

void YorbMeetingTranscriber::setElapsed(double elapsed)
{
    if (m_elapsed == elapsed)
        return;
    m_elapsed = elapsed;
    emit elapsedChanged();
}

void YorbMeetingTranscriber::log(const QString& line) const
{
    m_d.log->log(YorbDebugLog::Category::info, line);
}

} // namespace kolvi
