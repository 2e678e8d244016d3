/*
 * Reads, writes and removes keyring entries by running one qtkeychain job per call and awaiting it
 * with a deadline. Each operation builds its job with makeJob(), waits in finishes() and maps the
 * outcome through statusOf(). The job belongs to the calling coroutine until the deadline passes,
 * then to itself.
 */
#include "core/SecretServiceKeychain.h"

#include "platform/SignalOrDeadline.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace kolvi {

namespace {

// The coroutine may resume from within the job's own finished signal, where deleting the sender at
// once would be unsafe.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename JobType> using JobPtr = std::unique_ptr<JobType, LaterDeleter>;

template <typename JobType> JobPtr<JobType> makeJob(const QString& service, const QString& account)
{
    JobPtr<JobType> job(new JobType(service));
    job->setKey(account);
    // The job has to survive its finished signal, since its error and data are read afterwards;
    // JobPtr takes over the deletion.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    return job;
}

// Starts job and waits for it; false when it timed out, and the still running job then deletes
// itself when it ends.
template <typename JobType>
QCoro::Task<bool> finishes(JobPtr<JobType>& job, Clock& clock, std::chrono::milliseconds timeout)
{
    QKeychain::Job* running = job.get();
    // Started from the event loop so the wait below is connected before the job can finish.
    QTimer::singleShot(0, running, &QKeychain::Job::start);
    // On success the caller still owns the job. After a time-out job is null, so callers must
    // return without touching it.
    SignalOrDeadline finishedInTime(clock, timeout, running, &QKeychain::Job::finished);
    if (co_await finishedInTime)
        co_return true;
    // The job goes on without us and deletes itself once it finishes.
    static_cast<void>(job.release());
    QObject::connect(running, &QKeychain::Job::finished, running, &QObject::deleteLater);
    co_return false;
}

} // namespace

Keychain& Keychain::system()
{
    static SecretServiceKeychain keychain(Clock::system());
    return keychain;
}

SecretServiceKeychain::SecretServiceKeychain(Clock& clock, std::chrono::milliseconds timeout)
    : m_clock(clock)
    , m_timeout(timeout)
{
}

// Only a missing entry is told apart; other errors, such as denied access, become failed.
Keychain::Status SecretServiceKeychain::statusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return Status::ok;
    case QKeychain::EntryNotFound:
        return Status::notFound;
    default:
        return Status::failed;
    }
}

QCoro::Task<Keychain::ReadResult> SecretServiceKeychain::read(QString service, QString account)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, account);
    QCoro::Task<bool> finished = finishes(job, m_clock, m_timeout);
    if (!co_await finished)
        co_return ReadResult{Status::failed, {}};
    const Status status = statusOf(*job);
    // Data is passed on only with ok, so an empty array alone doesn't mean an empty entry: check
    // the status.
    co_return ReadResult{status, status == Status::ok ? job->binaryData() : QByteArray()};
}

QCoro::Task<Keychain::Status> SecretServiceKeychain::write(QString service, QString account, QByteArray data)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setBinaryData(data);
    QCoro::Task<bool> finished = finishes(job, m_clock, m_timeout);
    if (!co_await finished)
        co_return Status::failed;
    co_return statusOf(*job);
}

// Removing an entry that doesn't exist yields notFound, not failed.
QCoro::Task<Keychain::Status> SecretServiceKeychain::remove(QString service, QString account)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    QCoro::Task<bool> finished = finishes(job, m_clock, m_timeout);
    if (!co_await finished)
        co_return Status::failed;
    co_return statusOf(*job);
}

} // namespace kolvi
