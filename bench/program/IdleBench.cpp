// Prints what the signed-in program costs while nobody uses it, beside a program that only shows a
// tray item (bench_bare_tray), both measured in the same run: processor time and wakeups a second
// (context switches of all its threads) with the panel closed, the same while the user types in
// another window, the time from start to the tray item registered with the tray host, the shared
// libraries mapped and the resident memory once idle, and the shared libraries loaded before main. Medians over rounds.
// Run: scripts/test-desktop build/bin/bench_idle [rounds] [seconds a window]

#include "BenchFigures.h"
#include "RunningProgram.h"
#include "SignedInProgram.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace kolvi;
using namespace kolvi::test;
using namespace kolvi::bench;
using Clock = std::chrono::steady_clock;

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The bus name of the tray item process registered, or empty.
QString trayItemOf(qint64 processId)
{
    QDBusInterface watcher(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService);
    for (const QString& item : watcher.property("RegisteredStatusNotifierItems").toStringList()) {
        const QString service = item.section(QLatin1Char('/'), 0, 0);
        if (QDBusConnection::sessionBus().interface()->servicePid(service).value() == processId)
            return service;
    }
    return {};
}

// When the tray host announced each item, as the bus delivered the news: heard on a thread of its own,
// since the bench's thread sleeps up to 10 ms between its looks while it waits (QTest::qWaitFor).
class RegistrationTimes : public QObject {
    Q_OBJECT
public:
    // Each item's bus name with when it was announced.
    QHash<QString, Clock::time_point> byService() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_registeredAt;
    }

private slots:
    void registered(const QString& item)
    {
        const Clock::time_point now = Clock::now();
        const QMutexLocker lock(&m_mutex);
        m_registeredAt.insert(item.section(QLatin1Char('/'), 0, 0), now);
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, Clock::time_point> m_registeredAt;
};

class TrayRegistrations {
public:
    TrayRegistrations()
    {
        m_times.moveToThread(&m_thread);
        m_thread.start();
        QDBusConnection::sessionBus().connect(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
                                              QStringLiteral("StatusNotifierItemRegistered"), &m_times,
                                              SLOT(registered(QString)));
    }
    ~TrayRegistrations()
    {
        m_thread.quit();
        m_thread.wait();
    }

    // Milliseconds from the start of program to its tray item's announcement, or none.
    std::optional<double> sinceStart(const RunningProgram& program)
    {
        std::optional<Clock::time_point> at;
        (void)QTest::qWaitFor(
            [&] {
                const QHash<QString, Clock::time_point> times = m_times.byService();
                for (auto [service, time] : times.asKeyValueRange()) {
                    if (QDBusConnection::sessionBus().interface()->servicePid(service).value() == program.processId())
                        at = time;
                }
                return at.has_value();
            },
            30'000);
        if (!at)
            return std::nullopt;
        return milliseconds(*at - program.startedAt());
    }

private:
    QThread m_thread;
    RegistrationTimes m_times;
};

struct Usage {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
};

// What the process uses over seconds, while during (if any) runs every 100 ms.
Usage measure(qint64 pid, double seconds, const std::function<void()>& during = {})
{
    const double cpuBefore = processorSeconds(pid);
    const QHash<QString, long long> wakeupsBefore = threadWakeups(pid);
    const Clock::time_point from = Clock::now();
    while (Clock::now() - from < std::chrono::duration<double>(seconds)) {
        if (during)
            during();
        QTest::qWait(100);
    }
    const double elapsed = milliseconds(Clock::now() - from) / 1000.0;
    return {100.0 * (processorSeconds(pid) - cpuBefore) / elapsed, double(wakeupsSince(wakeupsBefore, pid)) / elapsed};
}

// The shared libraries the dynamic loader maps before main.
int librariesBeforeMain(const QString& program)
{
    QProcess trace;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    trace.setProcessEnvironment(environment);
    trace.start(program, {});
    if (!trace.waitForFinished(30'000))
        return -1;
    return int(trace.readAllStandardOutput().trimmed().split('\n').size());
}

// Keys typed in a window of another program (this bench's own) while the figures are taken.
class TypingElsewhere {
public:
    TypingElsewhere()
    {
        m_window.setGeometry(100, 100, 400, 40);
        m_window.show();
        m_window.activateWindow();
        m_window.setFocus();
        if (!QTest::qWaitFor([this] { return m_window.hasFocus(); }, 10'000))
            std::fprintf(stderr, "the typing window never got the keyboard: keys go elsewhere\n");
        // What a new window in front costs the program is not typing's: it settles first.
        QTest::qWait(2000);
    }
    // About ten keys a second, as a quick typist.
    void type() { m_keyboard.type("a"); }

private:
    QLineEdit m_window;
    XTestKeyboard m_keyboard;
};

struct Figures {
    std::vector<double> startMs, idleCpu, idleWakeups, typingWakeups, typingCpu, libraries, megabytes;
    void add(qint64 pid, std::optional<double> start, const Usage& idle, const Usage& typing)
    {
        libraries.push_back(mappedLibraries(pid));
        megabytes.push_back(residentMegabytes(pid));
        startMs.push_back(start.value_or(0));
        idleCpu.push_back(idle.cpuPercent);
        idleWakeups.push_back(idle.wakeupsPerSecond);
        typingCpu.push_back(typing.cpuPercent);
        typingWakeups.push_back(typing.wakeupsPerSecond);
    }
};

void closePanel(qint64 processId)
{
    // What the tray host sends on a click of the item: the open panel closes.
    QDBusMessage activate =
        QDBusMessage::createMethodCall(trayItemOf(processId), QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    activate << 0 << 0;
    QDBusConnection::sessionBus().call(activate);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const double seconds = argc > 2 ? std::max(1.0, QString::fromLocal8Bit(argv[2]).toDouble()) : 5;
    // The tray host starts beside the bench.
    if (!QTest::qWaitFor(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherService).value(); },
            10'000)) {
        std::fprintf(stderr, "needs the test desktop's tray host: run it under scripts/test-desktop\n");
        return 1;
    }
    const QString program = QStringLiteral(KOLVI_PROGRAM);
    const QString bare = QStringLiteral(KOLVI_BARE_TRAY);
    TrayRegistrations registrations;
    Figures kolvi;
    Figures tray;
    for (int round = 0; round < rounds; ++round) {
        {
            QTemporaryDir home;
            RunningProgram baseline(bare, freshUserEnvironment(home));
            const std::optional<double> start = registrations.sinceStart(baseline);
            QTest::qWait(2000);
            const Usage idle = measure(baseline.processId(), seconds);
            TypingElsewhere user;
            tray.add(baseline.processId(), start, idle, measure(baseline.processId(), seconds, [&] { user.type(); }));
        }
        SignedInProgram user;
        if (const std::optional<QString> failed = user.start(program)) {
            std::fprintf(stderr, "%s\n", qPrintable(*failed));
            return 1;
        }
        const qint64 pid = user.program().processId();
        const std::optional<double> signedInStart = registrations.sinceStart(user.program());
        closePanel(pid);
        // Past the start's own work: its first analytics batch leaves ten seconds after the start.
        QTest::qWait(12'000);
        const Usage idle = measure(pid, seconds);
        TypingElsewhere typist;
        kolvi.add(pid, signedInStart, idle, measure(pid, seconds, [&] { typist.type(); }));
    }

    std::printf("signed in and idle over %d rounds of %.0f s (medians; the bare tray app beside):\n", rounds, seconds);
    std::printf("  panel closed:          %.2f %% CPU, %.1f wakeups/s  (bare tray app: %.2f %%, %.1f wakeups/s)\n",
                median(kolvi.idleCpu), median(kolvi.idleWakeups), median(tray.idleCpu), median(tray.idleWakeups));
    std::printf("  typing in another app: %.2f %% CPU, %.1f wakeups/s  (bare tray app: %.2f %%, %.1f wakeups/s)\n",
                median(kolvi.typingCpu), median(kolvi.typingWakeups), median(tray.typingCpu),
                median(tray.typingWakeups));
    std::printf("  start -> tray item registered: %.0f ms, signed in  (bare tray app: %.0f ms)\n",
                median(kolvi.startMs), median(tray.startMs));
    std::printf("  once idle: %.0f shared libraries mapped, %.0f MB resident  (bare tray app: %.0f, %.0f MB)\n",
                median(kolvi.libraries), median(kolvi.megabytes), median(tray.libraries), median(tray.megabytes));
    std::printf("  shared libraries loaded before main: %d  (bare tray app: %d)\n", librariesBeforeMain(program),
                librariesBeforeMain(bare));
    return 0;
}

#include "IdleBench.moc"
