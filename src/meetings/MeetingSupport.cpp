/*
 * Runs the two checks on a worker thread and publishes their joint result as a property,
 * signalling only when it changes.
 */
#include "meetings/MeetingSupport.h"

#include "meetings/PocketSphinxMeetingEngine.h"
#include "meetings/PulseRecordStream.h"
#include "speech/dictation/PocketSphinxDecoder.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace kolvi {

MeetingSupport::MeetingSupport(QObject* parent)
    : MeetingSupport(
        [] { return !PocketSphinxMeetingEngine(PocketSphinxDecoder::defaultModelRoot()).supportedLocales().isEmpty(); },
        [] { return PulseRecordStream::serverReachable(std::chrono::seconds(2), MediaLibrary::shared()); }, parent)
{
}

MeetingSupport::MeetingSupport(Check modelInstalled, Check soundServerReachable, QObject* parent)
    : QObject(parent)
    , m_modelInstalled(std::move(modelInstalled))
    , m_soundServerReachable(std::move(soundServerReachable))
{
}

QCoro::Task<bool> MeetingSupport::refresh()
{
    // The checks are copied into the task, so the worker never touches this object. The sound
    // server is asked only if a model is installed.
    QFuture<bool> checking = QtConcurrent::run([modelInstalled = m_modelInstalled, reachable = m_soundServerReachable] {
        return modelInstalled() && reachable();
    });
    // The object may be destroyed while the coroutine is suspended, so members are used afterwards
    // only if this pointer still holds; the caller gets the answer either way.
    const QPointer<MeetingSupport> alive(this);
    const bool answer = co_await checking;
    if (!alive)
        co_return answer;
    if (answer != m_available) {
        m_available = answer;
        emit availableChanged();
    }
    co_return answer;
}

} // namespace kolvi
