#pragma once

#include "platform/Clock.h"
#include "platform/Console.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kolvi {

// One running program per user session. The launch that takes a lock on a private file runs and
// listens on a private local socket beside it; a later launch finds the lock taken, asks the running
// program to show its panel and then exits. The lock alone decides, so of two launches at the same
// moment exactly one runs.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What became of a claim.
    enum class Claim {
        // This launch runs: it holds the lock, or could not take one and runs unchecked.
        claimed,
        // Another instance runs and was asked to show its panel.
        reopened,
        // Another instance runs but doesn't listen yet (it is starting) or at all.
        runningElsewhere,
    };

    // How long a launch that found the lock taken goes on asking an instance that doesn't listen
    // yet: one that took the lock listens a moment later.
    static constexpr std::chrono::milliseconds listeningPatience{2'000};

    // Where the lock and the socket lie: $XDG_RUNTIME_DIR, which the session keeps private to the
    // user; without one, a folder of the user's own in the temporary folder, made with mode 0700.
    // Empty, said on the console, when something else holds that folder's name: in a temporary
    // folder another user could, and would then answer for the program.
    static QString defaultFolder(const Console::Sink& console = &Console::print);

    // folder empty: every launch runs, unchecked.
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Claim claim();
    // After runningElsewhere: asks the running instance again, on the event loop, until it listens
    // or listeningPatience has passed; done(true) once it was asked to show its panel.
    void askOnceListening(Clock& clock, std::function<void(bool asked)> done);

signals:
    // Another launch asked this instance to show itself.
    void reopenRequested();

private:
    bool takeLock();
    bool askRunningInstance() const;
    int privateSocket() const;
    void listen(int fd);
    void acceptLaunches();
    void readLaunch(QSocketNotifier* client, QByteArray& received);

    QString m_lockPath;
    QString m_socketPath;
    int m_lock = -1;
    int m_listening = -1;
    TimerHandle m_asking;
};

} // namespace kolvi
