#include "SignedInProgram.h"

#include "core/RestAuthClient.h"
#include "platform/atspi/client/AtspiFocusedElementFinder.h"
#include "shortcuts/PoclaPushToTalkShortcut.h"
#include "support/FinishTask.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTime>

#include <X11/keysym.h>

namespace kolvi::test {

namespace {

// The program's panel, the window titled "Kolvi", is on the screen.
bool panelShown()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Kolvi$")});
    return search.waitForFinished(5000) && !search.readAllStandardOutput().trimmed().isEmpty();
}

// The window that has the keyboard.
QString focusedWindow()
{
    QProcess focus;
    focus.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    return focus.waitForFinished(5000) ? QString::fromLatin1(focus.readAllStandardOutput().trimmed()) : QString();
}

} // namespace

SignedInProgram::SignedInProgram() = default;

SignedInProgram::~SignedInProgram()
{
    m_program.reset();
    QCoro::waitFor(m_storage.remove(RestAuthClient::storageKey));
}

std::optional<QString> SignedInProgram::signIn()
{
    m_auth.addUser(email, password);
    RestAuthClient client(m_auth.baseUrl().toString(), QString::fromLatin1(FakeAuthServer::anonKey), m_storage,
                          Clock::system());
    const Result<AuthSession> session = finish(client.signInWithPassword(email, password));
    if (!session.isSuccess())
        return session.error().description;
    return std::nullopt;
}

std::optional<QString> SignedInProgram::start(const QString& binary, bool setupDone)
{
    m_program.reset();
    if (!m_keyboard.isOpen())
        return QStringLiteral("no XTest connection to the display");
    if (const std::optional<QString> failed = signIn())
        return QStringLiteral("sign-in failed: ") + *failed;
    if (setupDone) {
        const QString config = m_home.path() + QStringLiteral("/XDG_CONFIG_HOME/Yorb");
        QDir().mkpath(config);
        QSettings settings(config + QStringLiteral("/Kolvi.conf"), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("hasCompletedOnboarding"), true);
        settings.setValue(QStringLiteral("hasScreenContentPermission"), true);
        settings.sync();
    }
    return launch(binary, QStringLiteral("🔑 Kolvi start — "));
}

std::optional<QString> SignedInProgram::startSignedOut(const QString& binary, const QProcessEnvironment& changes)
{
    m_program.reset();
    if (!m_keyboard.isOpen())
        return QStringLiteral("no XTest connection to the display");
    m_auth.addUser(email, password);
    QCoro::waitFor(m_storage.remove(RestAuthClient::storageKey));
    return launch(binary, QStringLiteral("📒 Kolvi debug log → "), changes);
}

std::optional<QString> SignedInProgram::launch(const QString& binary, const QString& awaited,
                                               const QProcessEnvironment& changes)
{
    QProcessEnvironment environment = freshUserEnvironment(m_home);
    QDir().mkpath(homeFolder());
    environment.insert(QStringLiteral("HOME"), homeFolder());
    // The user's own runtime folder holds the sound server's socket.
    environment.insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + qEnvironmentVariable("XDG_RUNTIME_DIR")
                           + QStringLiteral("/pulse/native"));
    environment.insert(QStringLiteral("KOLVI_ProxyBaseURL"), m_proxy.baseUrl().toString());
    environment.insert(QStringLiteral("KOLVI_BackendProjectURL"), m_auth.baseUrl().toString());
    environment.insert(QStringLiteral("KOLVI_BackendAnonKey"), QString::fromLatin1(FakeAuthServer::anonKey));
    m_analytics.route("POST", QStringLiteral("/batch/"), LoopbackHttpServer::Response::json(200, "{}"));
    environment.insert(QStringLiteral("KOLVI_AnalyticsKey"), QStringLiteral("test-analytics-key"));
    environment.insert(QStringLiteral("KOLVI_AnalyticsHost"), m_analytics.baseUrl().toString());
    environment.insert(changes);
    m_program = std::make_unique<RunningProgram>(binary, environment);
    if (!m_program->waitForOutput(awaited, 30'000))
        return QStringLiteral("the program did not start: ") + m_program->output();
    const QRegularExpressionMatch log =
        QRegularExpression(QStringLiteral("📒 Kolvi debug log → (\\S+)")).match(output());
    if (!log.hasMatch())
        return QStringLiteral("no diagnostic log named: ") + output();
    m_logPath = log.captured(1);
    // The panel opens at every launch; requests come once it is there.
    if (!QTest::qWaitFor([] { return panelShown(); }, 15'000))
        return QStringLiteral("the panel did not open: ") + output();
    QTest::qWait(500);
    return std::nullopt;
}

void SignedInProgram::pressTypingChord()
{
    // The program hears one press of the chord from several sources and counts every report within
    // 0.4 s of the last chord it acted on as that same press. A request typed, sent and failed faster
    // than any person types would put the next press inside that window, where the program drops
    // it: the press waits the window out, as a person's own pace does.
    const std::optional<QTime> fired = lastChordFiredAt();
    const auto sinceFired = [&] {
        constexpr int day = 24 * 60 * 60 * 1000;
        return (QTime::currentTime().msecsSinceStartOfDay() - fired->msecsSinceStartOfDay() + day) % day;
    };
    const int debounce = int(PoclaPushToTalkShortcut::textInputDebounce.count());
    // The log's times are cut to the millisecond, hence the one more.
    if (fired)
        (void)QTest::qWaitFor([&] { return sinceFired() > debounce + 1; }, debounce + 1000);
    m_keyboard.tap({XK_Super_L, XK_Control_L, XK_t});
}

std::optional<QTime> SignedInProgram::lastChordFiredAt() const
{
    const QString log = diagnosticLog();
    const qsizetype at = log.lastIndexOf(QStringLiteral("] text input chord TRIGGERED ("));
    if (at < 0)
        return std::nullopt;
    const qsizetype lineStart = log.lastIndexOf(QLatin1Char('\n'), at) + 1;
    const QTime time = QTime::fromString(log.mid(lineStart + 1, 12), QStringLiteral("HH:mm:ss.zzz"));
    return time.isValid() ? std::optional(time) : std::nullopt;
}

void SignedInProgram::typeRequest(const char* text)
{
    const QString before = focusedWindow();
    const qsizetype logAt = diagnosticLog().size();
    pressTypingChord();
    // The card opens and takes the keyboard; typing goes ahead either way, and words that went
    // elsewhere show as a request that never reaches the proxy, with the program's log of the chord.
    (void)waitForLog(QStringLiteral("text input panel toggle"), logAt, 10'000);
    (void)QTest::qWaitFor([&] { return focusedWindow() != before; }, 10'000);
    (void)QTest::qWaitFor([&] { return typingCardHasKeyboard(); }, 10'000);
    m_keyboard.type(text);
}

bool SignedInProgram::typingCardHasKeyboard() const
{
    AtspiFocusedElementFinder finder([pid = m_program->processId()] { return std::optional<long long>(pid); },
                                     Clock::system(), {.maxVisits = 5000, .maxTime = std::chrono::seconds(5)});
    const FocusedElementFinder::Lookup lookup = finder.focusedElement();
    // A program that is not on the bus (a run without accessibility) shows nothing to wait for.
    if (lookup.status == FocusedElementFinder::accessibilityUnavailable
        || lookup.status == FocusedElementFinder::noFrontApplication)
        return true;
    // Only the active window's field says it has the keyboard (and the card's view with it, which
    // hands the keys on to the field).
    return lookup.element != nullptr;
}

void SignedInProgram::pressReturn()
{
    m_keyboard.tap({XK_Return});
}

QStringList SignedInProgram::analyticsEvents() const
{
    QStringList events;
    for (const LoopbackHttpServer::Request& batch : m_analytics.requestsTo(QStringLiteral("/batch/")))
        for (const QJsonValue& event : QJsonDocument::fromJson(batch.body).object().value("batch").toArray())
            events.append(event.toObject().value("event").toString());
    return events;
}

QString SignedInProgram::diagnosticLog() const
{
    // Before the program's start there is no log to read.
    if (m_logPath.isEmpty())
        return {};
    QFile file(m_logPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString SignedInProgram::voiceState(qsizetype from) const
{
    const QString log = diagnosticLog().mid(from);
    const qsizetype at = log.lastIndexOf(QStringLiteral("[voiceState] "));
    if (at < 0)
        return {};
    const QString line = log.mid(at, log.indexOf(QLatin1Char('\n'), at) - at);
    return line.section(QStringLiteral(" → "), 1);
}

bool SignedInProgram::waitForIdle(qsizetype from, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return voiceState(from) == QLatin1String("idle"); }, timeoutMs);
}

bool SignedInProgram::waitForLog(const QString& text, qsizetype from, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return diagnosticLog().indexOf(text, from) >= 0; }, timeoutMs);
}

} // namespace kolvi::test
