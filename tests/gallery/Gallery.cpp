#include "Gallery.h"
#include "OtherProgramWindow.h"
#include "TextReadability.h"

#include "agent/YorbAgentManager.h"
#include "core/RestAuthClient.h"
#include "core/YorbAuthLocalStorage.h"
#include "knowledge/CatalogSkill.h"
#include "platform/atspi/client/AtspiUiApplications.h"
#include "speech/dictation/TestSpeech.h"
#include "support/FakeModelProxy.h"
#include "support/FixtureProcess.h"
#include "support/SpeakerPlayback.h"
#include "support/UnpluggedSoundDevices.h"
#include "tools/services/SpotifyPlayer.h"
#include "tools/services/YorbIntegrationsManager.h"
#include "tools/services/YorbUpcomingEventsLoader.h"

#include <QBuffer>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace kolvi::test {

namespace {

// Long enough for a page's or window's opening animation to end before the picture.
constexpr int settleMs = 800;

// Words the fake speech service says for a while, so a picture can be taken while they play.
const QString longSpeech =
    QStringLiteral("This sentence keeps the companion speaking for a few seconds, long enough for "
                   "a picture of how it looks while it talks.");

// What the fake speech service answers: words spoken by the test voice.
LoopbackHttpServer::Response speech(const QString& words)
{
    return LoopbackHttpServer::Response::text(200, FakeModelProxy::spokenMp3(words), "audio/mpeg");
}

bool sized(const QRect& frame, int width, int height)
{
    return qAbs(frame.width() - width) <= 40 && qAbs(frame.height() - height) <= 40;
}

QByteArray librarySkills()
{
    const auto skill = [](const char* id, const char* name, const char* category, const char* summary) {
        return CatalogSkill{QString::fromUtf8(id),
                            QString::fromUtf8(name),
                            QString::fromUtf8(summary),
                            QStringLiteral("When it helps"),
                            QStringLiteral("Do it well."),
                            QString::fromUtf8(category),
                            QStringLiteral("wand.and.stars"),
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt}
            .toJson();
    };
    return QJsonDocument(QJsonArray{skill("s-1", "Resume Roaster", "Writing", "Polishes a CV"),
                                    skill("s-2", "Code Review", "Coding", "Reads a change like a colleague"),
                                    skill("s-3", "Design Crit", "Design", "Says what works and what doesn't")})
        .toJson(QJsonDocument::Compact);
}

// The user's calendar: what comes up in the next hours, timed from now so the dashboard has it ahead.
QByteArray upcomingEvents()
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto event = [&](const char* id, const char* summary, int inMinutes, int minutes, const char* location) {
        QJsonObject object{{"id", id},
                           {"summary", summary},
                           {"start", now.addSecs(qint64(inMinutes) * 60).toString(Qt::ISODate)},
                           {"end", now.addSecs(qint64(inMinutes + minutes) * 60).toString(Qt::ISODate)},
                           {"allDay", false}};
        if (location)
            object.insert("location", location);
        return object;
    };
    return QJsonDocument(QJsonObject{{"events",
                                      QJsonArray{event("e-1", "Design review", 25, 45, "Room 4"),
                                                 event("e-2", "Lunch with Sam", 150, 60, nullptr)}}})
        .toJson(QJsonDocument::Compact);
}

// A record sleeve for the music player, as its artwork server would send it.
QByteArray coverArt()
{
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, QColor(0xff, 0x7a, 0x59));
    gradient.setColorAt(1, QColor(0x5b, 0x2a, 0x86));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(150, 150), 90, 90);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Says text into the test desktop's microphone, as the user speaks in a call; why not when it can't.
std::optional<QString> speakIntoMicrophone(const QString& text, const QString& folder)
{
    QString error;
    const std::optional<AudioBuffer> words = makeTestSpeech(text, folder, &error);
    if (!words)
        return error;
    const QByteArray silence(16000, '\0'); // half a second
    std::atomic<bool> played = false;
    std::thread player(playIntoMicrophone, silence + words->data() + silence, std::ref(played));
    const bool finished = QTest::qWaitFor([&] { return played.load(); }, 60'000);
    player.join();
    return finished ? std::nullopt : std::optional(QStringLiteral("the microphone never took the words"));
}

// The text field (of a line or more, or a key's) of the program whose accessible name is title.
std::unique_ptr<UiElement> fieldNamed(qint64 processId, const QString& title)
{
    std::unique_ptr<UiElement> found;
    (void)QTest::qWaitFor(
        [&] {
            found = programElementWhere(processId, [&](const UiElement& element) {
                return element.title() == title
                    && (element.role() == QLatin1String("AXTextField") || element.role() == QLatin1String("AXTextArea")
                        || element.role() == UiElement::passwordFieldRole);
            });
            return found != nullptr;
        },
        20'000);
    return found;
}

} // namespace

Gallery::Gallery(const QString& folder, bool lightWallpaper)
    : m_folder(folder)
    , m_lightWallpaper(lightWallpaper)
    , m_player(SpotifyPlayer::busName)
{
    m_folder.mkpath(QStringLiteral("."));
    standInForTheBrowser();
    LoopbackHttpServer& proxy = m_user.proxy().http();
    proxy.route("GET", QStringLiteral("/skills"), LoopbackHttpServer::Response::json(200, librarySkills()));
    // The user moderates the library: the review queue is theirs.
    proxy.route("GET", QStringLiteral("/skills/pending"), LoopbackHttpServer::Response::json(200, librarySkills()));
    proxy.route("POST", YorbUpcomingEventsLoader::listEventsPath,
                LoopbackHttpServer::Response::json(200, upcomingEvents()));
    proxy.route("GET", QStringLiteral("/art.png"), LoopbackHttpServer::Response::text(200, coverArt(), "image/png"));
    m_player.metadata = {
        {QStringLiteral("xesam:title"), QStringLiteral("Slow Tide")},
        {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Northern Lanterns")}},
        {QStringLiteral("xesam:album"), QStringLiteral("Quiet Hours")},
        {QStringLiteral("mpris:artUrl"), m_user.proxy().baseUrl().toString() + QStringLiteral("/art.png")},
    };
}

bool Gallery::run()
{
    if (m_lightWallpaper) {
        m_wallpaper = showWallpaper(RootWallpaper::light(QGuiApplication::primaryScreen()->virtualSize()));
        if (!m_wallpaper)
            return false;
    }
    m_desktop = grabDesktop();
    signInWithoutKeyring();
    if (const std::optional<QString> failed = m_user.startSignedOut(QStringLiteral(KOLVI_PROGRAM))) {
        missing(QStringLiteral("sign-in panel"), *failed);
        return false;
    }
    // Everything else needs a signed-in user past the setup.
    if (!signInAndSetUp())
        return false;
    // Before anything is remembered or run.
    emptyPages();
    askBarListening();
    trayMenu();
    askBarThinking();
    typingCardAndKeyHint();
    // Before any answer has marked the screen, so the lasso is drawn on a clear one.
    regionLasso();
    voicePillAndReplies();
    pointerTour();
    rememberFacts();
    liveAgentTask();
    riskyCommand();
    agentUserStep();
    failedTurn();
    if (!m_lightWallpaper) {
        improvedTextCard();
        dictationIntoField();
    }
    resultCard();
    typedReplyInCard();
    railPages();
    connectApps();
    skills();
    library();
    if (!m_lightWallpaper) {
        meetingPill();
        savedMeeting();
    }
    meetingWithoutMicrophone();
    dashboardWithMusic();
    settingsLowerHalf();
    if (!m_lightWallpaper)
        panelOverOtherWindows();
    // Last: they leave the services failing.
    errorStates();
    QTextStream out(stdout);
    out << "gallery: " << m_folder.entryList({QStringLiteral("*.png")}).size() << " pictures in "
        << m_folder.absolutePath() << "\n";
    return m_missing.isEmpty();
}

bool Gallery::signInAndSetUp()
{
    if (!savePage(QStringLiteral("sign-in"), QStringLiteral("Sign in to continue")))
        return false;
    signUpForm();
    std::unique_ptr<UiElement> email = formField(QStringLiteral("AXTextField"));
    std::unique_ptr<UiElement> password = formField(UiElement::passwordFieldRole);
    // A mistyped password first: the form says so and keeps what was typed.
    if (!email || !password || !email->setText(SignedInProgram::email) || !password->setText(QStringLiteral("secret"))
        || !press(QStringLiteral("sign-in error"), QStringLiteral("Sign In"))) {
        return missing(QStringLiteral("sign-in error"), QStringLiteral("the sign-in form's fields can't be filled in"));
    }
    savePage(QStringLiteral("sign-in-error"), QStringLiteral("Invalid email or password."));
    if (!password->setText(SignedInProgram::password))
        return missing(QStringLiteral("setup page"), QStringLiteral("the sign-in form's password can't be typed"));
    if (!press(QStringLiteral("setup page"), QStringLiteral("Sign In"))
        || !savePage(QStringLiteral("setup"), QStringLiteral("Welcome to Kolvi."))
        || !press(QStringLiteral("dashboard"), QStringLiteral("Grant Screen Content")))
        return false;
    if (!waitForProgramElement(pid(), QStringLiteral("You're all set. Hit Start to meet Kolvi.")))
        missing(QStringLiteral("setup page, all set"), QStringLiteral("\"You're all set\" never showed"));
    else
        savePanel(QStringLiteral("setup-all-set"));
    if (!press(QStringLiteral("dashboard"), QStringLiteral("Start")))
        return false;
    // Start closes the panel and brings up the overlay; the tray opens the panel on the dashboard.
    if (!QTest::qWaitFor([] { return panelFrame().isEmpty(); }, 10'000))
        return missing(QStringLiteral("dashboard"), QStringLiteral("Start left the panel open"));
    return openPanel() && savePage(QStringLiteral("dashboard"), QStringLiteral("Ask Kolvi anything…"));
}

void Gallery::signInWithoutKeyring()
{
    // A program of its own in a session of another desktop: one whose keyring this desktop doesn't
    // run (a KDE 4 session's wallet), with no sound server. The toolkit keeps the look it has on the
    // rest of the walk. Where the session then falls back to, a folder stands in the file's place:
    // signing in fails, naming its folder. Once that is cleared the session goes to the file, and the
    // setup finds no microphone.
    SignedInProgram user;
    const QString fallback =
        user.recordFile(QStringLiteral("Auth/")) + YorbAuthLocalStorage::encodedFileName(RestAuthClient::storageKey);
    QDir().mkpath(fallback);
    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("DESKTOP_SESSION"), QStringLiteral("kde"));
    desktop.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("4"));
    desktop.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("generic"));
    desktop.insert(QStringLiteral("PULSE_SERVER"),
                   QStringLiteral("unix:") + user.homeFolder() + QStringLiteral("/no-sound"));
    m_shown = &user;
    const auto shownAgain = qScopeGuard([this] { m_shown = &m_user; });
    if (const std::optional<QString> failed = user.startSignedOut(QStringLiteral(KOLVI_PROGRAM), desktop)) {
        missing(QStringLiteral("sign-in panel without a keyring"), *failed);
        return;
    }
    if (!waitForProgramElement(pid(), QStringLiteral("Sign in to continue"))) {
        missing(QStringLiteral("sign-in error, path"), QStringLiteral("the sign-in form never showed"));
        return;
    }
    std::unique_ptr<UiElement> email = formField(QStringLiteral("AXTextField"));
    std::unique_ptr<UiElement> password = formField(UiElement::passwordFieldRole);
    if (!email || !password || !email->setText(SignedInProgram::email)
        || !password->setText(SignedInProgram::password)) {
        missing(QStringLiteral("sign-in error, path"), QStringLiteral("the sign-in form's fields can't be filled in"));
        return;
    }
    const auto pathError = [](const UiElement& element) {
        const QString start = QStringLiteral("Kolvi couldn't save your sign-in: ");
        return element.title().startsWith(start) || element.textValue().value_or(QString()).startsWith(start);
    };
    if (!press(QStringLiteral("sign-in error, path"), QStringLiteral("Sign In")))
        return;
    if (!QTest::qWaitFor([&] { return programElementWhere(pid(), pathError) != nullptr; }, 20'000)) {
        missing(QStringLiteral("sign-in error, path"), QStringLiteral("the error naming the file never showed"));
        return;
    }
    QTest::qWait(settleMs);
    savePanel(QStringLiteral("sign-in-error-path"));
    QDir(fallback).removeRecursively();
    if (press(QStringLiteral("setup page, permission missing"), QStringLiteral("Sign In")))
        savePage(QStringLiteral("setup-permission-missing"), QStringLiteral("Grant Microphone"));
}

std::unique_ptr<UiElement> Gallery::formField(const QString& role)
{
    return programElementWhere(pid(), [&](const UiElement& element) { return element.role() == role; });
}

void Gallery::typingCardAndKeyHint()
{
    closePanel();
    QCursor::setPos(screen(1).center());
    const QList<ProgramWindow> before = visibleWindows(pid());
    m_user.pressTypingChord();
    if (!saveNewWindow(QStringLiteral("typing-card"), before, [](const QRect& frame) {
            return frame.width() >= 200 && frame.width() < 900 && frame.height() < 400;
        }))
        return;
    m_user.proxy().setSpeech(speech(QStringLiteral("Hold these keys.")));
    // A question about the keys is answered with the walkthrough of the key hint.
    const QList<ProgramWindow> withCard = visibleWindows(pid());
    m_user.keyboard().type("what keys do i press");
    m_user.pressReturn();
    const qsizetype logAt = m_user.diagnosticLog().size();
    const qsizetype spoken = m_user.proxy().speechRequests().size();
    const ProgramWindow hint =
        waitForNewWindow(pid(), withCard, [](const QRect& frame) { return sized(frame, 492, 340); });
    if (hint.id.isEmpty()) {
        missing(QStringLiteral("key hint"), QStringLiteral("no window of its size came up"));
    } else {
        // Past its opening line, the hint lights the keys of the first chord.
        if (!QTest::qWaitFor([&] { return m_user.proxy().speechRequests().size() >= spoken + 2; }, 30'000))
            missing(QStringLiteral("key hint"), QStringLiteral("the walkthrough never went past its opening"));
        QTest::qWait(settleMs);
        save(QStringLiteral("key-hint"), hint.frame);
    }
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("key hint"), QStringLiteral("the walkthrough never ended"));
}

void Gallery::voicePillAndReplies()
{
    const auto pill = [this](const QString& name, const QString& state, qsizetype from) {
        if (!waitForVoiceState(state, from))
            return missing(QStringLiteral("voice pill (") + state + QLatin1Char(')'),
                           QStringLiteral("the companion never got to ") + state + m_user.diagnosticLog().mid(from));
        QTest::qWait(settleMs);
        for (const ProgramWindow& window : visibleWindows(pid()))
            if (window.frame.size() == QSize(340, 60)) {
                save(name, window.frame);
                return true;
            }
        QStringList shown;
        for (const ProgramWindow& window : visibleWindows(pid()))
            shown.append(QStringLiteral("%1×%2").arg(window.frame.width()).arg(window.frame.height()));
        return missing(QStringLiteral("voice pill (") + state + QLatin1Char(')'),
                       QStringLiteral("no 340×60 window among the program's ") + shown.join(QStringLiteral(", "))
                           + m_user.diagnosticLog().mid(from));
    };
    QCursor::setPos(screen(1).center());

    // Push to talk held: listening; let go without a word: back to idle.
    qsizetype logAt = m_user.diagnosticLog().size();
    m_user.keyboard().press(XK_Control_L);
    m_user.keyboard().press(XK_Alt_L);
    pill(QStringLiteral("voice-pill-listening"), QStringLiteral("listening"), logAt);
    m_user.keyboard().release(XK_Alt_L);
    m_user.keyboard().release(XK_Control_L);
    if (!m_user.waitForLog(QStringLiteral("empty transcript"), logAt))
        missing(QStringLiteral("voice pill (idle)"), QStringLiteral("the empty request never ended"));

    // A typed request whose answer takes a while (thinking) and is spoken at length (speaking).
    LoopbackHttpServer::Response slow =
        FakeModelProxy::textReply(QStringLiteral("Your screen shows the project's notes, with the plan on top."));
    slow.delayMs = 4000;
    m_user.proxy().scriptChat({slow});
    m_user.proxy().setSpeech(speech(longSpeech));
    logAt = m_user.diagnosticLog().size();
    m_user.typeRequest("what is on my screen");
    m_user.pressReturn();
    pill(QStringLiteral("voice-pill-thinking"), QStringLiteral("processing"), logAt);
    pill(QStringLiteral("voice-pill-speaking"), QStringLiteral("responding"), logAt);
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("voice pill (idle)"), QStringLiteral("the answer never ended"));

    // An answer that points: the pointer flies there with its label.
    m_user.proxy().scriptChat(
        {FakeModelProxy::textReply(QStringLiteral("The save button is up here. [POINT:700,420:Save button]"))});
    m_user.proxy().setSpeech(speech(QStringLiteral("The save button is up here.")));
    const qsizetype spoken = m_user.proxy().speechRequests().size();
    logAt = m_user.diagnosticLog().size();
    m_user.typeRequest("where is the save button");
    m_user.pressReturn();
    if (!QTest::qWaitFor([&] { return m_user.proxy().speechRequests().size() > spoken; }, 30'000)) {
        missing(QStringLiteral("pointer with a label"), QStringLiteral("the answer was never spoken"));
    } else if (waitForPointerLabel(QStringLiteral("pointer with a label"), logAt)) {
        save(QStringLiteral("pointer-with-label"), screen(1));
    }
    m_user.waitForIdle(logAt, 60'000);

    // Marks drawn over the screen.
    m_user.proxy().setSpeech(speech(QStringLiteral("Look.")));
    m_user.proxy().scriptChat({FakeModelProxy::textReply(
        QStringLiteral("[BOX:120,120,420,260:The toolbar] [OVAL:1000,300,110:This icon] "
                       "[ARROW:300,900,650,620:Drag it here] [PATH:900,800 1100,760 1300,900 1150,1050:Around these] "
                       "Look at these."))});
    logAt = m_user.diagnosticLog().size();
    m_user.typeRequest("show me around");
    m_user.pressReturn();
    if (!waitForVoiceState(QStringLiteral("responding"), logAt))
        missing(QStringLiteral("annotations"), QStringLiteral("the answer was never spoken"));
    QTest::qWait(2500); // the marks reveal themselves
    save(QStringLiteral("annotations"), screen(1));
    m_user.waitForIdle(logAt, 60'000);
}

void Gallery::improvedTextCard()
{
    // Words selected in another program's field, and a spoken request to improve them.
    QProcess writer;
    writer.start(QStringLiteral(KOLVI_FOCUS_FIXTURE), QStringList());
    const auto answered = [&](const QByteArray& line) {
        QByteArray said;
        return QTest::qWaitFor(
            [&] {
                said += writer.readAllStandardOutput();
                return said.contains(line);
            },
            20'000);
    };
    const auto end = qScopeGuard([&] {
        writer.closeWriteChannel();
        if (!writer.waitForFinished(10'000))
            writer.kill();
    });
    if (!answered("ready") || writer.write("focus notes\n") < 0 || !answered("focused notes")) {
        missing(QStringLiteral("improved-text card"), QStringLiteral("the writing program never took the keyboard"));
        return;
    }
    const QString improved = QStringLiteral("Buy milk tomorrow.");
    m_user.proxy().scriptChat({FakeModelProxy::textReply(
        QStringLiteral("[IMPROVED]%1[/IMPROVED][SPOKEN]Here it is, shorter.[/SPOKEN]").arg(improved))});
    m_user.proxy().setSpeech(speech(QStringLiteral("Here it is, shorter.")));
    const qsizetype logAt = m_user.diagnosticLog().size();
    const qsizetype outputAt = m_user.output().size();
    m_user.keyboard().press(XK_Control_L);
    m_user.keyboard().press(XK_Alt_L);
    QTemporaryDir voices;
    if (waitForVoiceState(QStringLiteral("listening"), logAt)) {
        if (const std::optional<QString> failed =
                speakIntoMicrophone(QStringLiteral("make this shorter"), voices.path()))
            missing(QStringLiteral("improved-text card"), *failed);
        // Let go once the recogniser has caught up with the words, however far behind a busy machine has it.
        (void)QTest::qWaitFor(
            [&] { return m_user.output().mid(outputAt).contains(QStringLiteral("shorter"), Qt::CaseInsensitive); },
            30'000);
    }
    m_user.keyboard().release(XK_Alt_L);
    m_user.keyboard().release(XK_Control_L);
    const bool shown = savePage(QStringLiteral("improved-text"),
                                QStringLiteral("Press Ctrl+V in your writing app to paste the improved text."));
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("improved-text card"),
                QStringLiteral("the improvement never ended") + m_user.diagnosticLog().mid(logAt));
    if (shown)
        press(QStringLiteral("improved-text card"), QStringLiteral("Close"));
}

void Gallery::dictationIntoField()
{
    // Words spoken with the dictation chord held are written into the field of the program in
    // front, and the companion says it's done.
    closePanel();
    FixtureProcess writer(QStringLiteral(KOLVI_FOCUS_FIXTURE));
    const QString ready = writer.answer();
    const qint64 writerId = ready.section(QLatin1Char(' '), 1).toLongLong();
    if (!ready.startsWith(QLatin1String("ready"))
        || writer.answer(QStringLiteral("clear notes")) != QLatin1String("cleared notes")
        || writer.answer(QStringLiteral("focus notes")) != QLatin1String("focused notes")) {
        missing(QStringLiteral("dictation into a field"),
                QStringLiteral("the writing program never took the keyboard"));
        return;
    }
    const QString dictated = QStringLiteral("Remind me to send the quarterly report on Monday.");
    m_user.proxy().scriptChat({FakeModelProxy::textReply(dictated)});
    m_user.proxy().setSpeech(speech(longSpeech));
    const qsizetype logAt = m_user.diagnosticLog().size();
    const qsizetype outputAt = m_user.output().size();
    m_user.keyboard().press(XK_Control_L);
    m_user.keyboard().press(XK_Shift_L);
    QTemporaryDir voices;
    if (waitForVoiceState(QStringLiteral("listening"), logAt)) {
        if (const std::optional<QString> failed =
                speakIntoMicrophone(QStringLiteral("remind me to send the quarterly report on monday"), voices.path()))
            missing(QStringLiteral("dictation into a field"), *failed);
        // Let go once the recogniser has caught up with the words.
        (void)QTest::qWaitFor(
            [&] { return m_user.output().mid(outputAt).contains(QStringLiteral("monday"), Qt::CaseInsensitive); },
            30'000);
    }
    m_user.keyboard().release(XK_Shift_L);
    m_user.keyboard().release(XK_Control_L);
    const bool written =
        QTest::qWaitFor([&] { return writer.answer(QStringLiteral("text notes")).contains(dictated); }, 30'000);
    if (!written || !waitForVoiceState(QStringLiteral("responding"), logAt)) {
        missing(QStringLiteral("dictation into a field"),
                QStringLiteral("the dictated words never reached the field\n") + m_user.diagnosticLog().mid(logAt));
    } else {
        QTest::qWait(settleMs);
        QRect area = voicePillFrame();
        for (const ProgramWindow& window : visibleWindows(writerId))
            area |= window.frame;
        save(QStringLiteral("dictation-into-field"), area.adjusted(-24, -24, 24, 24) & screen(0));
    }
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("dictation into a field"), QStringLiteral("the dictation never ended"));
}

void Gallery::resultCard()
{
    // An agent task that runs a harmless command; the Agents page lists it and reopens its card.
    const QString mission = QStringLiteral("Tidy the downloads folder");
    m_user.proxy().scriptChat({FakeModelProxy::toolCallReply(QStringLiteral("[MISSION:%1] Let me look.").arg(mission),
                                                             "toolu_ls", "bash", QJsonObject{{"command", "ls"}}),
                               FakeModelProxy::textReply(QStringLiteral("Your downloads folder is tidy now."))});
    const qsizetype logAt = m_user.diagnosticLog().size();
    m_user.typeRequest("tidy my downloads");
    m_user.pressReturn();
    if (!m_user.waitForIdle(logAt, 60'000)) {
        missing(QStringLiteral("result card"), QStringLiteral("the agent task never ended"));
        return;
    }
    if (!openPanel() || !press(QStringLiteral("Agents page"), QStringLiteral("Agents"))
        || !savePage(QStringLiteral("agents"), mission))
        return;
    const QList<ProgramWindow> before = visibleWindows(pid());
    if (!press(QStringLiteral("result card"), mission)
        || !saveNewWindow(QStringLiteral("result-card-expanded"), before,
                          [](const QRect& frame) { return sized(frame, 340, 232); }))
        return;
    // The pointer passes over the card and leaves it: the card shrinks to its bubble.
    const ProgramWindow card =
        waitForNewWindow(pid(), before, [](const QRect& frame) { return sized(frame, 340, 232); });
    QCursor::setPos(card.frame.center());
    (void)QTest::qWaitFor([&] { return QCursor::pos() == card.frame.center(); }, 5000);
    QCursor::setPos(screen(0).center());
    saveNewWindow(QStringLiteral("result-card-collapsed"), visibleWindows(pid()),
                  [](const QRect& frame) { return frame.width() <= 130 && frame.height() <= 130; });
}

void Gallery::railPages()
{
    if (!openPanel())
        return;
    const struct {
        const char* row;
        const char* text;
        const char* name;
    } pages[] = {
        {"Home", "Ask Kolvi anything…", "home"},
        {"Memory", "What Kolvi remembers about you across sessions.", "memory"},
        {"Meetings", "Transcribe this meeting", "meetings"},
        {"Connect apps", "Connect your apps so Kolvi can do more for you.", "connections"},
        {"Settings", "USE YOUR OWN API KEYS", "settings"},
    };
    for (const auto& page : pages) {
        const QString name = QString::fromUtf8(page.name);
        if (press(name + QStringLiteral(" page"), QString::fromUtf8(page.row)))
            savePage(name, QString::fromUtf8(page.text));
    }
    // The introduction of what Kolvi can do lights one capability after the other as it speaks.
    m_user.proxy().setSpeech(speech(longSpeech));
    const qsizetype spoken = m_user.proxy().speechRequests().size();
    if (press(QStringLiteral("capabilities showcase"), QStringLiteral("What can Kolvi do?"))) {
        if (!QTest::qWaitFor([&] { return m_user.proxy().speechRequests().size() >= spoken + 2; }, 30'000))
            missing(QStringLiteral("capabilities showcase"),
                    QStringLiteral("the introduction never went past its opening"));
        else
            savePage(QStringLiteral("capabilities-showcase"), QStringLiteral("Here's what I can do"));
    }
}

void Gallery::connectApps()
{
    // The user connects their calendar: the service's sign-in opens in the browser, and once they
    // finish there the service reports the calendar connected.
    LoopbackHttpServer& proxy = m_user.proxy().http();
    const auto connected = [](const char* providers) {
        return LoopbackHttpServer::Response::json(200, QByteArray(R"({"connected":[)") + providers + "]}");
    };
    proxy.route("POST", YorbIntegrationsManager::statusPath, connected(""));
    proxy.route("POST", QStringLiteral("/oauth/google/start"),
                LoopbackHttpServer::Response::json(
                    200, R"({"authUrl":"https://accounts.example.com/o/oauth2/auth?client_id=kolvi&state=gallery"})"));
    proxy.route("POST", YorbIntegrationsManager::disconnectPath, LoopbackHttpServer::Response::json(200, "{}"));
    if (!openPanel() || !press(QStringLiteral("connecting app"), QStringLiteral("Connect apps"))
        || !press(QStringLiteral("connecting app"), QStringLiteral("Connect Google Calendar"))
        || !savePage(QStringLiteral("connections-connecting"), QStringLiteral("Connecting…")))
        return;
    if (!QTest::qWaitFor([&] { return !linksOpened().isEmpty(); }, 20'000)) {
        missing(QStringLiteral("connected app"), QStringLiteral("no link reached the browser"));
        return;
    }
    proxy.route("POST", YorbIntegrationsManager::statusPath, connected(R"({"provider":"google"})"));
    if (!savePage(QStringLiteral("connections-connected"), QStringLiteral("Connected")))
        return;
    // Disconnected again: the rest of the walk knows the rail row as "Connect apps".
    proxy.route("POST", YorbIntegrationsManager::statusPath, connected(""));
    if (!press(QStringLiteral("disconnected app"), QStringLiteral("Disconnect Google Calendar"))
        || !waitForProgramElement(pid(), QStringLiteral("Connect apps")))
        missing(QStringLiteral("disconnected app"), QStringLiteral("the calendar stays connected"));
}

void Gallery::skills()
{
    if (!openPanel() || !press(QStringLiteral("skills page"), QStringLiteral("Settings"))
        || !press(QStringLiteral("skills page"), QStringLiteral("Skills"))
        || !savePage(QStringLiteral("skills-empty"), QStringLiteral("No skills yet.")))
        return;
    if (press(QStringLiteral("skill editor"), QStringLiteral("Create a skill"))
        && savePage(QStringLiteral("skill-editor"), QStringLiteral("Create skill")))
        press(QStringLiteral("skills page"), QStringLiteral("Cancel"));
    // Two skills of the user's own, written on the page.
    for (const auto& [name, instructions] :
         {std::pair{"Three lines", "Answer every question in exactly three short lines."},
          std::pair{"Plain English", "Explain technical terms the first time they come up."}}) {
        if (!press(QStringLiteral("skills page with skills"), QStringLiteral("Create a skill")))
            return;
        std::unique_ptr<UiElement> nameField = fieldNamed(pid(), QStringLiteral("Name"));
        std::unique_ptr<UiElement> body = fieldNamed(pid(), QStringLiteral("Instructions"));
        if (!nameField || !body || !nameField->setText(QString::fromUtf8(name))
            || !body->setText(QString::fromUtf8(instructions))
            || !press(QStringLiteral("skills page with skills"), QStringLiteral("Create skill"))) {
            missing(QStringLiteral("skills page with skills"), QStringLiteral("the editor's form can't be filled in"));
            return;
        }
    }
    savePage(QStringLiteral("skills"), QStringLiteral("Plain English"));
    if (press(QStringLiteral("skills page, library"), QStringLiteral("Library")))
        savePage(QStringLiteral("skills-library"), QStringLiteral("Resume Roaster"));
}

void Gallery::library()
{
    const QList<ProgramWindow> before = visibleWindows(pid());
    if (!press(QStringLiteral("Skills Library window"), QStringLiteral("Open Library")))
        return;
    const auto isLibrary = [](const QRect& frame) { return sized(frame, 920, 640); };
    const ProgramWindow window = waitForNewWindow(pid(), before, isLibrary);
    if (window.id.isEmpty()) {
        missing(QStringLiteral("Skills Library window"), QStringLiteral("no 920×640 window came up"));
        return;
    }
    if (!waitForProgramElement(pid(), QStringLiteral("Code Review")))
        missing(QStringLiteral("Skills Library window"), QStringLiteral("its skills never showed"));
    QTest::qWait(settleMs);
    save(QStringLiteral("library"), window.frame);
    if (press(QStringLiteral("library review queue"), QStringLiteral("Review queue"))
        && waitForProgramElement(pid(), QStringLiteral("PENDING REVIEW"))) {
        QTest::qWait(settleMs);
        save(QStringLiteral("library-review-queue"), window.frame);
        press(QStringLiteral("library"), QStringLiteral("Browse"));
    } else {
        missing(QStringLiteral("library review queue"), QStringLiteral("\"PENDING REVIEW\" never showed"));
    }
    if (press(QStringLiteral("library publish form"), QStringLiteral("Create a skill"))
        && waitForProgramElement(pid(), QStringLiteral("Instructions"))) {
        QTest::qWait(settleMs);
        save(QStringLiteral("library-publish-form"), window.frame);
    } else {
        missing(QStringLiteral("library publish form"), QStringLiteral("its name field never showed"));
    }
    // The form's close (the smaller button), then the window's: the window comes back as it was left.
    const auto closeButton = [&](bool ofForm) {
        return programElementWhere(pid(), [&](const UiElement& element) {
            return element.title() == QLatin1String("Close") && window.frame.contains(element.frame())
                && (element.frame().width() < 28) == ofForm;
        });
    };
    std::unique_ptr<UiElement> formClose = closeButton(true);
    if (!formClose || !pressUntilTaken(*formClose)
        || !QTest::qWaitFor([&] { return !programElement(pid(), QStringLiteral("Submit for review")); }, 10'000))
        missing(QStringLiteral("closed library publish form"), QStringLiteral("the form stays open"));
    if (std::unique_ptr<UiElement> close = closeButton(false))
        pressUntilTaken(*close);
    waitUntilGone(window, QStringLiteral("closed Skills Library window"));
}

void Gallery::meetingPill()
{
    if (!openPanel() || !press(QStringLiteral("meeting pill"), QStringLiteral("Meetings")))
        return;
    // The start line is spoken before the transcriber starts, which on a busy machine takes a while.
    m_user.proxy().setSpeech(speech(QStringLiteral("Transcribing.")));
    const QList<ProgramWindow> before = visibleWindows(pid());
    const qsizetype logAt = m_user.diagnosticLog().size();
    if (!press(QStringLiteral("meeting pill"), QStringLiteral("Transcribe this meeting")))
        return;
    if (!m_user.waitForLog(QStringLiteral("meeting transcription started"), logAt, 60'000)) {
        missing(QStringLiteral("meeting pill"),
                QStringLiteral("the meeting never started\n") + m_user.diagnosticLog().mid(logAt)
                    + m_user.program().threadStacks());
        return;
    }
    saveNewWindow(QStringLiteral("meeting-pill"), before, [](const QRect& frame) { return sized(frame, 340, 76); });
    savePage(QStringLiteral("meetings-recording"), QStringLiteral("Both sides are being transcribed on this computer"));
    // Both sides of the call are heard: the others through the speaker, the user into the microphone.
    QTemporaryDir voices;
    for (const std::optional<QString>& failed :
         {playIntoSpeaker(QStringLiteral("The quarterly report is ready for review on Monday."), voices.path()),
          speakIntoMicrophone(QStringLiteral("open the terminal and list my files"), voices.path())})
        if (failed)
            missing(QStringLiteral("meeting transcript"), *failed);
    m_user.proxy().setShortReply(FakeModelProxy::messageReply(
        QStringLiteral("TITLE: Quarterly planning\nSUMMARY: The quarterly report is ready; the team reviews it on "
                       "Monday and ships the beta after.\nACTION: Send the report round before Monday\nACTION: Book "
                       "the review")));
    if (press(QStringLiteral("meetings page after a meeting"), QStringLiteral("Stop transcribing")))
        waitForProgramElement(pid(), QStringLiteral("Transcribe this meeting"), 60'000);
}

void Gallery::meetingWithoutMicrophone()
{
    // With no microphone a meeting can't be transcribed: asked for one, the companion says why
    // and no recording pill comes up.
    closePanel();
    QCursor::setPos(screen(1).center());
    // As a user waits for the companion to finish what it says (the introduction of what it can do
    // may still be going on) before asking.
    if (!QTest::qWaitFor([&] { return m_user.voiceState() == QLatin1String("idle"); }, 60'000))
        missing(QStringLiteral("meeting without a microphone"), QStringLiteral("the companion never came to rest"));
    UnpluggedSoundDevices unplugged(UnpluggedSoundDevices::Devices::microphone);
    if (unplugged.failure()) {
        missing(QStringLiteral("meeting without a microphone"), *unplugged.failure());
        return;
    }
    const qsizetype spoken = m_user.proxy().speechRequests().size();
    const qsizetype logAt = ask("start transcribing", {}, longSpeech);
    // The start line, then the apology.
    if (!m_user.waitForLog(QStringLiteral("meeting start failed"), logAt, 60'000)
        || !QTest::qWaitFor([&] { return m_user.proxy().speechRequests().size() >= spoken + 2; }, 30'000)) {
        missing(QStringLiteral("meeting without a microphone"),
                QStringLiteral("the companion never said the meeting can't start\n")
                    + m_user.diagnosticLog().mid(logAt));
    } else {
        QTest::qWait(settleMs);
        const QString apology = QJsonDocument::fromJson(m_user.proxy().speechRequests().at(spoken + 1).body)
                                    .object()
                                    .value(QStringLiteral("text"))
                                    .toString();
        const QRect pill = voicePillFrame();
        const QList<ProgramWindow> windows = visibleWindows(pid());
        if (std::any_of(windows.begin(), windows.end(),
                        [](const ProgramWindow& window) { return window.frame.size() == QSize(340, 76); }))
            missing(QStringLiteral("meeting without a microphone"), QStringLiteral("a recording pill came up"));
        else if (pill.isEmpty())
            missing(QStringLiteral("meeting without a microphone"),
                    QStringLiteral("no voice pill while it apologised"));
        else if (!apology.startsWith(QStringLiteral("actually, i couldn't start transcribing — ")))
            missing(QStringLiteral("meeting without a microphone"), QStringLiteral("it said: ") + apology);
        else {
            // The top of the screen, where the pills come up.
            const QRect shown = QGuiApplication::screenAt(pill.center())->geometry();
            save(QStringLiteral("meeting-without-microphone"), QRect(shown.left(), pill.top(), shown.width(), 200));
        }
    }
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("meeting without a microphone"), QStringLiteral("the apology never ended"));
}

void Gallery::signUpForm()
{
    if (press(QStringLiteral("sign-up form"), QStringLiteral("Sign Up"))
        && savePage(QStringLiteral("sign-up"), QStringLiteral("Create your account"))) {
        // An email that already has an account.
        std::unique_ptr<UiElement> email = formField(QStringLiteral("AXTextField"));
        std::unique_ptr<UiElement> password = formField(UiElement::passwordFieldRole);
        if (!email || !password || !email->setText(SignedInProgram::email)
            || !password->setText(SignedInProgram::password)
            || !press(QStringLiteral("sign-up error"), QStringLiteral("Create Account")))
            missing(QStringLiteral("sign-up error"), QStringLiteral("the sign-up form's fields can't be filled in"));
        else
            savePage(QStringLiteral("sign-up-error"), QStringLiteral("An account with this email already exists."));
    }
    // Back to the form the walk signs in with.
    if (press(QStringLiteral("sign-in form"), QStringLiteral("Sign In")))
        waitForProgramElement(pid(), QStringLiteral("Sign in to continue"));
}

void Gallery::pointerTour()
{
    // An answer that points at three places in turn: the first stop is labelled with its place in the tour.
    QCursor::setPos(screen(1).center());
    const qsizetype spoken = m_user.proxy().speechRequests().size();
    const qsizetype logAt = ask(
        "walk me through sharing this",
        {FakeModelProxy::textReply(QStringLiteral("Three steps. [POINT:160,40:File menu] [POINT:640,520:The document] "
                                                  "[POINT:1180,60:Share button]"))},
        QStringLiteral("Three steps."));
    if (!QTest::qWaitFor([&] { return m_user.proxy().speechRequests().size() > spoken; }, 30'000)) {
        missing(QStringLiteral("pointer tour"), QStringLiteral("the answer was never spoken"));
    } else {
        // Each stop dwells a while with its label typed in full, then the pointer flies on to the next.
        qsizetype stopAt = logAt;
        for (const char* name : {"pointer-tour", "pointer-tour-2", "pointer-tour-3"}) {
            if (!waitForPointerLabel(QString::fromUtf8(name), stopAt))
                break;
            stopAt = m_user.diagnosticLog().size();
            save(QString::fromUtf8(name), screen(1));
        }
    }
    m_user.waitForIdle(logAt, 60'000);
}

void Gallery::regionLasso()
{
    // Alt held alone brings up the lasso on the screen under the pointer; the pointer draws the trail.
    const QRect area = screen(1);
    // Most of a circle at a hand's pace; the trail fades within a second, so the picture follows
    // the last point at once.
    constexpr int points = 28;
    const auto onCircle = [&](int i) {
        const double angle = 3.6 + 5.4 * i / points;
        return area.topLeft() + QPoint(600 + int(200 * std::cos(angle)), 420 + int(160 * std::sin(angle)));
    };
    QCursor::setPos(onCircle(0));
    const QList<ProgramWindow> before = visibleWindows(pid());
    m_user.keyboard().press(XK_Alt_L);
    const ProgramWindow lasso = waitForNewWindow(pid(), before, [&](const QRect& frame) { return frame == area; });
    if (lasso.id.isEmpty()) {
        m_user.keyboard().release(XK_Alt_L);
        missing(QStringLiteral("region lasso"), QStringLiteral("no window over the screen came up"));
        return;
    }
    for (int i = 1; i <= points; ++i) {
        const QPoint point = onCircle(i);
        QCursor::setPos(point);
        (void)QTest::qWaitFor([&] { return QCursor::pos() == point; }, 2000);
        QTest::qWait(20); // the lasso reads the pointer at each point, as a hand moves
    }
    save(QStringLiteral("region-lasso"), area);
    // Escape abandons the circle: no question follows.
    m_user.keyboard().tap({XK_Escape});
    m_user.keyboard().release(XK_Alt_L);
    waitUntilGone(lasso, QStringLiteral("closed region lasso"));
}

void Gallery::emptyPages()
{
    if (!openPanel())
        return;
    if (press(QStringLiteral("empty Memory page"), QStringLiteral("Memory")))
        savePage(QStringLiteral("memory-empty"), QStringLiteral("Kolvi hasn't learned anything about you yet."));
    if (press(QStringLiteral("empty Agents page"), QStringLiteral("Agents")))
        savePage(QStringLiteral("agents-empty"), QStringLiteral("No agent tasks yet."));
}

void Gallery::askBarListening()
{
    // The dashboard's ask bar listens when pressed, and stops when pressed again; no word was said.
    if (!openPanel() || !press(QStringLiteral("ask bar listening"), QStringLiteral("Home")))
        return;
    const qsizetype logAt = m_user.diagnosticLog().size();
    if (!press(QStringLiteral("ask bar listening"), QStringLiteral("Ask Kolvi anything…")))
        return;
    if (savePage(QStringLiteral("home-listening"), QStringLiteral("Listening…")))
        press(QStringLiteral("ask bar stopped"), QStringLiteral("Listening…"));
    if (!m_user.waitForLog(QStringLiteral("empty transcript"), logAt))
        missing(QStringLiteral("ask bar stopped"), QStringLiteral("the empty request never ended"));
}

void Gallery::askBarThinking()
{
    // A typed request whose answer takes a while; the panel opened meanwhile shows the ask bar at work.
    closePanel();
    QCursor::setPos(screen(1).center());
    LoopbackHttpServer::Response slow = FakeModelProxy::textReply(QStringLiteral("The plan is on top."));
    // Long enough to open the panel on it on a busy machine.
    slow.delayMs = 15'000;
    const qsizetype logAt = ask("what is on my screen", {slow}, QStringLiteral("The plan is on top."));
    if (!waitForVoiceState(QStringLiteral("processing"), logAt))
        missing(QStringLiteral("ask bar thinking"), QStringLiteral("the companion never got to processing"));
    else if (openPanel())
        savePage(QStringLiteral("home-thinking"), QStringLiteral("Thinking…"));
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("ask bar thinking"), QStringLiteral("the answer never ended"));
}

void Gallery::rememberFacts()
{
    // What the Memory page lists, learned as a user tells it.
    const qsizetype logAt =
        ask("remember a few things about me",
            {FakeModelProxy::textReply(QStringLiteral("Noted. [REMEMBER: Prefers green tea in the morning] "
                                                      "[REMEMBER: Works on the Kolvi desktop app] "
                                                      "[REMEMBER: Has a team call every Monday at ten]"))},
            QStringLiteral("Noted."));
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("memory"), QStringLiteral("the answer that remembers never ended"));
}

void Gallery::liveAgentTask()
{
    // A task whose first step has run and whose answer is still on its way: its page shows it at work.
    // Quick ones like these two carry no mission label, which would make the result card's task a
    // continuation of theirs within minutes of them.
    LoopbackHttpServer::Response slow =
        FakeModelProxy::textReply(QStringLiteral("Your downloads folder holds three files."));
    // Long enough to open the panel on it on a busy machine.
    slow.delayMs = 30'000;
    const qsizetype chats = m_user.proxy().chatRequests().size();
    const qsizetype logAt = ask("how many files are in my downloads",
                                {FakeModelProxy::toolCallReply(QStringLiteral("Let me look."), "toolu_ls", "bash",
                                                               QJsonObject{{"command", "ls -la"}}),
                                 slow},
                                QStringLiteral("Your downloads folder holds three files."));
    // The panel follows a running task to its page once the user opens it.
    if (!QTest::qWaitFor([&] { return m_user.proxy().chatRequests().size() >= chats + 2; }, 60'000))
        missing(QStringLiteral("live agent page"), QStringLiteral("the task's first step never ran"));
    else if (openPanel())
        savePage(QStringLiteral("agent-task-running"), QStringLiteral("ls -la"));
    if (!m_user.waitForIdle(logAt, 120'000))
        missing(QStringLiteral("live agent page"), QStringLiteral("the task never ended"));
}

void Gallery::riskyCommand()
{
    // A command that deletes waits on the task's page for the user; denied, it never runs (and
    // would only reach the program's own throwaway home if it did).
    const qsizetype logAt = ask("clear out my old builds",
                                {FakeModelProxy::toolCallReply(QStringLiteral("Let me check."), "toolu_rm", "bash",
                                                               QJsonObject{{"command", "rm -rf ~/old-builds"}}),
                                 FakeModelProxy::textReply(QStringLiteral("I left the old builds alone."))},
                                QStringLiteral("I left the old builds alone."));
    if (!waitForProgramElement(pid(), QStringLiteral("Allow"), 60'000)) {
        missing(QStringLiteral("risky-command confirmation"), QStringLiteral("\"Allow\" never showed"));
    } else {
        savePage(QStringLiteral("agent-task-confirmation"), QStringLiteral("rm -rf ~/old-builds"));
        press(QStringLiteral("risky-command confirmation"), QStringLiteral("Deny"));
    }
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("risky-command confirmation"), QStringLiteral("the denied task never ended"));
}

void Gallery::agentUserStep()
{
    // A step only the user can do, away from where the panel opens: the task waits on its page
    // until they say they are done. The panel is closed first: the typing card takes the keyboard
    // from an open panel, which then hides a moment later, after the walk would have found it open.
    closePanel();
    const qsizetype logAt =
        ask("share this document with Sam",
            {FakeModelProxy::toolCallReply(
                 QStringLiteral("Over to you for this one."), "toolu_step", "request_user_step",
                 QJsonObject{{"x", 400}, {"y", 600}, {"label", "Click Share"}, {"wait_for", "continue"}}),
             FakeModelProxy::textReply(QStringLiteral("It's shared with Sam."))},
            QStringLiteral("Over to you for this one."));
    if (!m_user.waitForLog(QStringLiteral("watchdog paused (waiting for user click)"), logAt, 60'000)) {
        missing(QStringLiteral("agent user step"), QStringLiteral("the task never asked for the step"));
    } else if (openPanel() && savePage(QStringLiteral("agent-task-your-turn"), QStringLiteral("Your turn"))) {
        // Where the page's elements are, taken while the step waits: the finished page is the same
        // page without its card, and shows too briefly to look for them again.
        const QRect body = panelBody(panelFrame());
        const qsizetype continuedAt = m_user.diagnosticLog().size();
        if (press(QStringLiteral("finished agent task"), QStringLiteral("Continue")))
            finishedAgentTask(continuedAt, body);
    }
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("agent user step"), QStringLiteral("the task never ended"));
}

void Gallery::finishedAgentTask(qsizetype from, const QRect& body)
{
    // The task's last answer has come: its page keeps the final list for a moment, then the panel
    // goes home.
    const QString name = QStringLiteral("agent-task-finished");
    const QString ended = QStringLiteral("stop=end_turn");
    if (!m_user.waitForLog(ended, from, 60'000)) {
        missing(name, QStringLiteral("the task never answered"));
        return;
    }
    // Without its card the page is shorter: the panel shrinks to it first.
    if (!waitForPanelFit(from))
        missing(name, QStringLiteral("the panel never took the page's size"));
    const QRect panel = panelFrame();
    const QImage picture = save(name, panel);
    const QList<PanelText> texts = panelTexts(panel);
    const std::optional<QTime> endedAt = loggedAt(ended, from);
    if (!endedAt || QTime::currentTime() >= endedAt->addMSecs(int(YorbAgentManager::delayedFinishDelay.count())))
        missing(name, QStringLiteral("the page may have gone home before its picture was taken"));
    else if (!picture.isNull()) {
        checkPanelBody(name, picture, panel, body & panel);
        checkPanelTexts(name, picture, panel, texts);
    }
}

void Gallery::typedReplyInCard()
{
    // With replies in text switched on, a typed request is answered in the card.
    if (!openPanel() || !press(QStringLiteral("typed reply"), QStringLiteral("Settings"))
        || !flipSwitch(QStringLiteral("typed reply"), QStringLiteral("Reply in text when I type")))
        return;
    closePanel();
    QCursor::setPos(screen(1).center());
    const QString reply = QStringLiteral("Your screen shows the project's notes: the plan is on top, with three open "
                                         "questions below it and a list of what is due this week.");
    const qsizetype logAt = ask("what is on my screen", {FakeModelProxy::textReply(reply)}, QString());
    saveWindowShowing(QStringLiteral("typing-card-reply"), reply);
    m_user.waitForIdle(logAt, 60'000);
    m_user.keyboard().tap({XK_Escape});
    // Spoken answers again for the rest of the walk.
    if (openPanel() && press(QStringLiteral("typed reply"), QStringLiteral("Settings")))
        flipSwitch(QStringLiteral("typed reply"), QStringLiteral("Reply in text when I type"));
}

void Gallery::savedMeeting()
{
    const QString title = QStringLiteral("Quarterly planning");
    if (!waitForProgramElement(pid(), title, 60'000)) {
        // The page lists the meetings it found when it was shown.
        if (!openPanel() || !press(QStringLiteral("meetings page"), QStringLiteral("Home"))
            || !press(QStringLiteral("meetings page"), QStringLiteral("Meetings")))
            return;
    }
    if (!savePage(QStringLiteral("meetings-saved"), title) || !press(QStringLiteral("meeting detail"), title))
        return;
    savePage(QStringLiteral("meeting-detail"), QStringLiteral("SUMMARY"));
    if (press(QStringLiteral("meeting transcript"), QStringLiteral("Transcript")))
        savePage(QStringLiteral("meeting-transcript"), QStringLiteral("Others"));
}

void Gallery::dashboardWithMusic()
{
    // A music player starts on the desktop: the dashboard shows what it plays.
    if (!m_player.appear()) {
        missing(QStringLiteral("dashboard with music"), QStringLiteral("the player can't take its name on the bus"));
        return;
    }
    closePanel();
    if (openPanel() && press(QStringLiteral("dashboard with music"), QStringLiteral("Home")))
        savePage(QStringLiteral("dashboard-music"), QStringLiteral("Slow Tide"));
}

void Gallery::settingsLowerHalf()
{
    if (!openPanel() || !press(QStringLiteral("settings, own keys"), QStringLiteral("Settings")))
        return;
    // One key of the user's own set, the other still to give.
    std::unique_ptr<UiElement> key = fieldNamed(pid(), QStringLiteral("Anthropic API key"));
    if (!key || !key->setText(QStringLiteral("sk-ant-gallery-key"))
        || !press(QStringLiteral("settings, own keys"), QStringLiteral("Save Anthropic API key"))
        || !waitForProgramElement(pid(), QStringLiteral("Remove Anthropic API key"))) {
        missing(QStringLiteral("settings, own keys"), QStringLiteral("the key was never saved"));
        return;
    }
    if (!scrollPanelTo(QStringLiteral("Delete account")))
        return;
    savePage(QStringLiteral("settings-account-unarmed"), QStringLiteral("Delete account"));
    // Armed, once: a second press would delete the account.
    if (press(QStringLiteral("settings, delete armed"), QStringLiteral("Delete account")))
        savePage(QStringLiteral("settings-account"), QStringLiteral("Tap again to permanently delete"));
    // Hiding the panel disarms it.
    closePanel();
}

void Gallery::errorStates()
{
    LoopbackHttpServer& proxy = m_user.proxy().http();
    const LoopbackHttpServer::Response unavailable =
        LoopbackHttpServer::Response::json(503, R"({"error":"The service is unavailable."})");

    // No calendar connected: the dashboard offers to connect one.
    proxy.route("POST", YorbUpcomingEventsLoader::listEventsPath,
                LoopbackHttpServer::Response::json(409, R"({"error":"No calendar is connected."})"));
    closePanel();
    if (openPanel() && press(QStringLiteral("dashboard, no calendar"), QStringLiteral("Home")))
        savePage(QStringLiteral("dashboard-no-calendar"), QStringLiteral("Connect Google Calendar"));

    // The calendar service fails: the dashboard says so.
    proxy.route("POST", YorbUpcomingEventsLoader::listEventsPath, unavailable);
    closePanel();
    if (openPanel() && press(QStringLiteral("dashboard, calendar error"), QStringLiteral("Home")))
        savePage(QStringLiteral("dashboard-calendar-error"), QStringLiteral("Couldn't load your calendar"));

    // The library's server fails.
    proxy.route("GET", QStringLiteral("/skills"), unavailable);
    if (press(QStringLiteral("skills library error"), QStringLiteral("Settings"))
        && press(QStringLiteral("skills library error"), QStringLiteral("Skills"))
        && press(QStringLiteral("skills library error"), QStringLiteral("Library"))
        && savePage(QStringLiteral("skills-library-error"), QStringLiteral("Retry")))
        libraryError();
}

void Gallery::libraryError()
{
    const QList<ProgramWindow> before = visibleWindows(pid());
    if (!press(QStringLiteral("Skills Library window, error"), QStringLiteral("Open Library")))
        return;
    const ProgramWindow window =
        waitForNewWindow(pid(), before, [](const QRect& frame) { return sized(frame, 920, 640); });
    if (window.id.isEmpty()) {
        missing(QStringLiteral("Skills Library window, error"), QStringLiteral("no 920×640 window came up"));
        return;
    }
    if (!waitForProgramElement(pid(),
                               QStringLiteral("Couldn't load the Library. Check your connection and try again."))) {
        missing(QStringLiteral("Skills Library window, error"), QStringLiteral("its error never showed"));
        return;
    }
    QTest::qWait(settleMs);
    save(QStringLiteral("library-error"), window.frame);
}

void Gallery::trayMenu()
{
    // A tray host that draws no menus asks the item for its own where its icon was clicked, at the
    // top right of the first screen.
    closePanel();
    const TrayMenu menu = trayMenuOf(pid());
    const QPoint icon = screen(0).topRight() + QPoint(-40, 12);
    QCursor::setPos(icon);
    (void)QTest::qWaitFor([&] { return QCursor::pos() == icon; }, 5000);
    const QList<ProgramWindow> before = visibleWindows(pid());
    QDBusMessage call =
        QDBusMessage::createMethodCall(menu.service, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ContextMenu"));
    call << icon.x() << icon.y();
    if (!menu.isValid() || QDBusConnection::sessionBus().call(call).type() != QDBusMessage::ReplyMessage) {
        missing(QStringLiteral("tray menu"), QStringLiteral("the tray item can't be asked for its menu"));
        return;
    }
    const auto isMenu = [](const QRect& frame) { return frame.width() < 400 && frame.height() < 200; };
    if (!saveNewWindow(QStringLiteral("tray-menu"), before, isMenu))
        return;
    m_user.keyboard().tap({XK_Escape});
    if (!QTest::qWaitFor([&] { return waitForNewWindow(pid(), before, isMenu, 0).id.isEmpty(); }, 10'000))
        missing(QStringLiteral("closed tray menu"), QStringLiteral("the menu stays on the screen"));
}

void Gallery::failedTurn()
{
    // The model's service fails: the companion apologises and comes back to rest.
    closePanel();
    QCursor::setPos(screen(1).center());
    const qsizetype logAt = ask("what is on my screen", {FakeModelProxy::failure(500)}, QString());
    if (!waitForVoiceState(QStringLiteral("responding"), logAt)) {
        missing(QStringLiteral("failed turn"), QStringLiteral("the companion never answered the failure"));
    } else {
        // The failure comes back at once: the pill is still springing up, its "Thinking" giving way
        // to "Speaking", when the apology starts.
        QTest::qWait(settleMs);
        if (m_user.voiceState(logAt) != QLatin1String("responding"))
            missing(QStringLiteral("failed turn"), QStringLiteral("the apology ended before the pill settled"));
        else
            save(QStringLiteral("failed-turn"), screen(1));
    }
    if (!m_user.waitForIdle(logAt, 60'000))
        missing(QStringLiteral("failed turn"), QStringLiteral("the failed turn never ended"));
}

std::optional<QTime> Gallery::loggedAt(const QString& text, qsizetype from) const
{
    const QString log = m_user.diagnosticLog();
    const qsizetype at = log.indexOf(text, from);
    if (at < 0)
        return std::nullopt;
    // Each line starts with its time: "[HH:mm:ss.zzz]".
    const qsizetype lineStart = log.lastIndexOf(QLatin1Char('\n'), at) + 1;
    const QTime time = QTime::fromString(log.mid(lineStart + 1, 12), QStringLiteral("HH:mm:ss.zzz"));
    return time.isValid() ? std::optional(time) : std::nullopt;
}

bool Gallery::waitForPanelFit(qsizetype from)
{
    static const QRegularExpression fitted(QStringLiteral("panel pos: .* fit=(\\d+)x(\\d+) "));
    return QTest::qWaitFor(
        [&] {
            // The last placement logged is the size the panel eases to.
            const QString log = m_user.diagnosticLog();
            const qsizetype last = log.lastIndexOf(QStringLiteral("panel pos: "));
            if (last < from)
                return true;
            const QRegularExpressionMatch line = fitted.match(log, last);
            return !line.hasMatch() || panelFrame().size() == QSize(line.captured(1).toInt(), line.captured(2).toInt());
        },
        5000);
}

qsizetype Gallery::ask(const char* request, const QList<LoopbackHttpServer::Response>& replies, const QString& spoken)
{
    m_user.proxy().scriptChat(replies);
    if (!spoken.isEmpty())
        m_user.proxy().setSpeech(speech(spoken));
    const qsizetype logAt = m_user.diagnosticLog().size();
    m_user.typeRequest(request);
    m_user.pressReturn();
    return logAt;
}

bool Gallery::saveWindowShowing(const QString& name, const QString& text)
{
    std::unique_ptr<UiElement> element = waitForProgramElement(pid(), text, 60'000);
    if (!element)
        return missing(name, QStringLiteral("\"") + text + QStringLiteral("\" never showed"));
    QTest::qWait(settleMs);
    const QPoint centre = element->frame().center();
    for (const ProgramWindow& window : visibleWindows(pid()))
        if (window.frame.contains(centre)) {
            save(name, window.frame);
            return true;
        }
    return missing(name, QStringLiteral("no window of the program holds \"") + text + QLatin1Char('"'));
}

bool Gallery::scrollPanelTo(const QString& text)
{
    const QRect panel = panelFrame();
    QCursor::setPos(panel.center());
    (void)QTest::qWaitFor([&] { return QCursor::pos() == panel.center(); }, 5000);
    const bool inView = QTest::qWaitFor(
        [&] {
            const std::unique_ptr<UiElement> element = programElement(pid(), text);
            if (element && panelFrame().contains(element->frame()))
                return true;
            m_pointer.scroll(3);
            return false;
        },
        20'000);
    return inView || missing(text, QStringLiteral("the panel never scrolled to it"));
}

bool Gallery::missing(const QString& window, const QString& why)
{
    QTextStream(stderr) << "gallery: the " << window << " did not appear: " << why << "\n";
    // What became of the program tells a window it never made from one it made too late.
    if (m_missing.isEmpty() && m_shown->hasStarted())
        QTextStream(stderr) << m_shown->program().state() << "\n";
    m_missing.append(window);
    return false;
}

QImage Gallery::save(const QString& name, const QRect& area)
{
    QImage picture = area.isEmpty() ? QImage() : grabArea(area);
    if (picture.isNull() || !picture.save(m_folder.filePath(name + QStringLiteral(".png"))))
        missing(name, QStringLiteral("its picture can't be saved"));
    return picture;
}

bool Gallery::savePanel(const QString& name)
{
    // The panel eases to the size of what it shows: a picture taken while it still grows cuts what
    // it then shows whole. A page that changed its size as the picture was taken is taken again.
    QRect panel;
    QList<PanelText> before;
    QImage picture;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || panelFrame() != panel); ++attempt) {
        if (!waitForPanelFit(0))
            missing(name, QStringLiteral("the panel never took the page's size"));
        panel = panelFrame();
        if (panel.isEmpty())
            return missing(name, QStringLiteral("the panel isn't on the screen"));
        before = panelTexts(panel);
        picture = save(name, panel);
    }
    if (!picture.isNull()) {
        checkPanelBody(name, picture, panel, panelBody(panel));
        // Only the texts that stood still while the picture was taken are where the picture shows them.
        QList<PanelText> texts = panelTexts(panel);
        texts.removeIf([&](const PanelText& text) { return !before.contains(text); });
        checkPanelTexts(name, picture, panel, texts);
    }
    return true;
}

QRect Gallery::panelBody(const QRect& panel)
{
    // A form narrower than the panel (sign-in, the improved text) sits centred on it, with the
    // desktop rightly showing beside it: the body is where the panel's elements are, whatever
    // they paint.
    QRect body;
    programElementWhere(pid(), [&](const UiElement& element) {
        const QRect frame = element.frame();
        if (panel.contains(frame) && frame.width() < panel.width())
            body |= frame;
        return false;
    });
    return body;
}

void Gallery::checkPanelBody(const QString& name, const QImage& picture, const QRect& area, const QRect& body)
{
    // Clear of the rounded corners and the caret, where the desktop rightly shows.
    constexpr int edge = 24;
    constexpr int block = 8;
    const QRect checked = body.translated(-area.topLeft()).adjusted(edge, edge, -edge, -edge) & picture.rect();
    const QPoint origin = area.topLeft() - QGuiApplication::primaryScreen()->virtualGeometry().topLeft();
    const auto isHole = [&](int left, int top) {
        for (int y = top; y < top + block; ++y)
            for (int x = left; x < left + block; ++x) {
                const QRgb shown = picture.pixel(x, y) & 0xffffff;
                const QPoint onDesktop = origin + QPoint(x, y);
                const bool desktop =
                    m_desktop.rect().contains(onDesktop) && shown == (m_desktop.pixel(onDesktop) & 0xffffff);
                if (shown != 0 && !desktop)
                    return false;
            }
        return true;
    };
    QList<QPoint> holes;
    for (int y = checked.top(); y + block <= checked.bottom() + 1; y += block)
        for (int x = checked.left(); x + block <= checked.right() + 1; x += block)
            if (isHole(x, y))
                holes.append(QPoint(x, y));
    if (body.isEmpty())
        missing(name + QStringLiteral(" without holes"),
                QStringLiteral("the panel shows no element to find its body by"));
    else if (!holes.isEmpty())
        missing(name + QStringLiteral(" without holes"),
                QStringLiteral("%1 blocks of %2×%2 in the panel's body show the desktop or black, the first at %3,%4 "
                               "of the picture")
                    .arg(holes.size())
                    .arg(block)
                    .arg(holes.first().x())
                    .arg(holes.first().y()));
}

QList<Gallery::PanelText> Gallery::panelTexts(const QRect& panel)
{
    static const QStringList textRoles{QStringLiteral("AXStaticText"), QStringLiteral("AXHeading"),
                                       QStringLiteral("AXLink"), QStringLiteral("AXButton")};
    QList<PanelText> texts;
    // Each widget shows of its children only what lies within it.
    const std::function<void(const UiElement&, const QRect&, int)> walk = [&](const UiElement& element,
                                                                              const QRect& clip, int depth) {
        const QRect frame = element.frame();
        const QRect shown = frame.isEmpty() ? clip : clip & frame;
        if (element.isHidden() || shown.isEmpty() || depth > 40)
            return;
        // A button about as tall as wide shows an icon or a colour, not a text.
        const bool isText = element.role() == QStringLiteral("AXButton") ? frame.width() >= 2 * frame.height()
                                                                         : textRoles.contains(element.role());
        if (isText) {
            QString text = element.title();
            if (text.isEmpty())
                text = element.textValue().value_or(QString());
            if (!text.trimmed().isEmpty())
                texts.append({text, frame, shown});
        }
        for (const std::unique_ptr<UiElement>& child : element.children())
            walk(*child, shown, depth + 1);
    };
    AtspiUiApplications bus;
    for (UiApplications::Application& application : bus.running())
        if (application.processId == pid() && application.root)
            walk(*application.root, panel, 0);
    return texts;
}

void Gallery::checkPanelTexts(const QString& name, const QImage& picture, const QRect& area,
                              const QList<PanelText>& texts)
{
    QStringList faint;
    QStringList cut;
    for (const PanelText& text : texts) {
        const QRect shown = text.shown.translated(-area.topLeft());
        const QString quoted = QLatin1Char('"') + text.text.left(40) + QLatin1Char('"');
        if (text.shown != text.frame) {
            // Only the side where the edge cuts it: the others show its letters in full.
            for (const auto& [side, cuts] : {std::pair{Qt::TopEdge, text.shown.top() > text.frame.top()},
                                             std::pair{Qt::BottomEdge, text.shown.bottom() < text.frame.bottom()},
                                             std::pair{Qt::LeftEdge, text.shown.left() > text.frame.left()},
                                             std::pair{Qt::RightEdge, text.shown.right() < text.frame.right()}}) {
                const double contrast = TextReadability::contrastAtEdge(picture, shown, side);
                if (cuts && contrast >= TextReadability::cutThrough)
                    cut.append(QStringLiteral("%1 (%2:1 at its edge)").arg(quoted).arg(contrast, 0, 'f', 1));
            }
            continue; // a text going under an edge fades out, and reads only where it is whole
        }
        const double contrast = TextReadability::inkContrast(picture, shown);
        if (contrast < TextReadability::readable)
            faint.append(QStringLiteral("%1 %2:1").arg(quoted).arg(contrast, 0, 'f', 2));
    }
    if (!faint.isEmpty())
        missing(name + QStringLiteral(" with readable texts"),
                QStringLiteral("under 4.5:1 against what is behind them: ") + faint.join(QStringLiteral(", ")));
    if (!cut.isEmpty())
        missing(name + QStringLiteral(" with no text cut"),
                QStringLiteral("an edge of the panel cuts through ") + cut.join(QStringLiteral(", ")));
}

void Gallery::standInForTheBrowser()
{
    // The program starts the opener it finds first in its path, which it takes from the walk's.
    QFile opener(m_browser.filePath(QStringLiteral("xdg-open")));
    if (!opener.open(QIODevice::WriteOnly)
        || opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n") < 0
        || !opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        missing(QStringLiteral("stand-in browser"), opener.errorString());
        return;
    }
    qputenv("PATH", (m_browser.path() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
}

QStringList Gallery::linksOpened() const
{
    QFile opened(m_browser.filePath(QStringLiteral("opened")));
    if (!opened.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(opened.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::unique_ptr<RootWallpaper> Gallery::showWallpaper(const QImage& picture)
{
    auto wallpaper = std::make_unique<RootWallpaper>(picture);
    if (!wallpaper->isShown()) {
        missing(QStringLiteral("wallpaper"), QStringLiteral("the desktop has no 24-bit root window"));
        return nullptr;
    }
    // The desktop repaints (or its compositor does) in its own time.
    const QPoint probe = screen(0).topLeft() + QPoint(40, 40);
    const auto shown = [&] { return grabArea(QRect(probe, QSize(1, 1))).pixel(0, 0) == picture.pixel(probe); };
    QElapsedTimer sinceAnnounced;
    sinceAnnounced.start();
    if (!QTest::qWaitFor(
            [&] {
                if (shown())
                    return true;
                if (sinceAnnounced.elapsed() > 1000) {
                    wallpaper->announce();
                    sinceAnnounced.restart();
                }
                return false;
            },
            60'000)) {
        missing(QStringLiteral("wallpaper"), QStringLiteral("the desktop never showed it"));
        return nullptr;
    }
    return wallpaper;
}

bool Gallery::waitUntilShown(const QString& name, const QPoint& point, const QColor& colour)
{
    return QTest::qWaitFor([&] { return grabArea(QRect(point, QSize(1, 1))).pixelColor(0, 0) == colour; }, 20'000)
        || missing(name, QStringLiteral("the screen never showed it"));
}

void Gallery::panelOverOtherWindows()
{
    closePanel();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    {
        // A browser or an editor open on a dark desktop picture, over the right of each screen,
        // where the panel opens.
        const std::unique_ptr<RootWallpaper> night = showWallpaper(RootWallpaper::dark(desktop.size()));
        std::vector<std::unique_ptr<OtherProgramWindow>> documents;
        for (const QScreen* shown : QGuiApplication::screens())
            documents.push_back(std::make_unique<OtherProgramWindow>(
                OtherProgramWindow::Kind::document,
                shown->geometry().adjusted(shown->geometry().width() / 3, 0, 0, 0)));
        if (night && waitUntilShown(QStringLiteral("document"), screen(0).topRight() + QPoint(-40, 40), Qt::white))
            pagesOver(QStringLiteral("over-document"));
    }
    {
        // No picture: the desktop is one dark colour, drawn by a program of the desktop.
        const OtherProgramWindow plain(OtherProgramWindow::Kind::plainDesktop, desktop);
        if (waitUntilShown(QStringLiteral("dark desktop"), screen(1).center(), OtherProgramWindow::plainDesktopColour))
            pagesOver(QStringLiteral("dark-desktop"));
    }
    m_desktop = grabDesktop();
}

void Gallery::pagesOver(const QString& suffix)
{
    // A hole in the panel shows what the screens show now.
    m_desktop = grabDesktop();
    if (openPanel() && press(QStringLiteral("home ") + suffix, QStringLiteral("Home")))
        savePage(QStringLiteral("home-") + suffix, QStringLiteral("Ask Kolvi anything…"));
    if (press(QStringLiteral("connections ") + suffix, QStringLiteral("Connect apps")))
        savePage(QStringLiteral("connections-") + suffix,
                 QStringLiteral("Connect your apps so Kolvi can do more for you."));
    closePanel();
}

QImage Gallery::grabDesktop() const
{
    QImage desktop(QGuiApplication::primaryScreen()->virtualSize(), QImage::Format_RGB32);
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    const QPoint origin = QGuiApplication::primaryScreen()->virtualGeometry().topLeft();
    for (const QScreen* shown : QGuiApplication::screens())
        painter.drawImage(shown->geometry().topLeft() - origin, grabArea(shown->geometry()));
    return desktop;
}

bool Gallery::savePage(const QString& name, const QString& text)
{
    if (!waitForProgramElement(pid(), text))
        return missing(name, QStringLiteral("\"") + text + QStringLiteral("\" never showed"));
    QTest::qWait(settleMs);
    return savePanel(name);
}

bool Gallery::flipSwitch(const QString& window, const QString& title)
{
    // The row's title reads the same as the switch's name: only the switch has a state to flip.
    std::unique_ptr<UiElement> toggle;
    (void)QTest::qWaitFor(
        [&] {
            toggle = programElementWhere(pid(), [&](const UiElement& element) {
                return element.title() == title && element.role() == QLatin1String("AXCheckBox");
            });
            return toggle != nullptr;
        },
        20'000);
    if (!toggle)
        return missing(window, QStringLiteral("no switch \"") + title + QStringLiteral("\" showed"));
    if (!pressUntilTaken(*toggle))
        return missing(window, QStringLiteral("the switch \"") + title + QStringLiteral("\" can't be flipped"));
    return true;
}

bool Gallery::press(const QString& window, const QString& text)
{
    std::unique_ptr<UiElement> element = waitForProgramElement(pid(), text);
    if (!element)
        return missing(window, QStringLiteral("\"") + text + QStringLiteral("\" to press never showed"));
    if (!pressUntilTaken(*element))
        return missing(window, QStringLiteral("\"") + text + QStringLiteral("\" can't be pressed"));
    return true;
}

bool Gallery::saveNewWindow(const QString& name, const QList<ProgramWindow>& known,
                            const std::function<bool(const QRect&)>& matches)
{
    if (waitForNewWindow(pid(), known, matches).id.isEmpty())
        return missing(name, QStringLiteral("no window of its size came up"));
    QTest::qWait(settleMs);
    // Its place after the opening animation.
    const ProgramWindow window = waitForNewWindow(pid(), known, matches, 2000);
    save(name, window.frame);
    return true;
}

bool Gallery::waitUntilGone(const ProgramWindow& window, const QString& name)
{
    return QTest::qWaitFor(
               [&] {
                   const QList<ProgramWindow> shown = visibleWindows(pid());
                   return std::none_of(shown.begin(), shown.end(),
                                       [&](const ProgramWindow& other) { return other.id == window.id; });
               },
               10'000)
        || missing(name, QStringLiteral("the window stays on the screen"));
}

bool Gallery::waitForPointerLabel(const QString& name, qsizetype from)
{
    return m_user.waitForLog(QStringLiteral("pointer label typed in full"), from)
        || missing(name, QStringLiteral("the pointer's label was never typed in full"));
}

bool Gallery::waitForVoiceState(const QString& state, qsizetype from)
{
    return QTest::qWaitFor(
        [&] {
            const QString log = m_user.diagnosticLog().mid(from);
            return log.contains(QStringLiteral(" → ") + state + QLatin1Char('\n'));
        },
        30'000);
}

QRect Gallery::voicePillFrame()
{
    for (const ProgramWindow& window : visibleWindows(pid()))
        if (window.frame.size() == QSize(340, 60))
            return window.frame;
    return {};
}

bool Gallery::openPanel()
{
    if (!panelFrame().isEmpty() && programElement(pid(), QStringLiteral("Home")))
        return true;
    const TrayMenu menu = trayMenuOf(pid());
    if (!menu.isValid() || !chooseTrayMenuItem(menu, QStringLiteral("Open Kolvi")))
        return missing(QStringLiteral("panel"), QStringLiteral("the tray menu has no \"Open Kolvi\""));
    if (!waitForProgramElement(pid(), QStringLiteral("Home")))
        return missing(QStringLiteral("panel"), QStringLiteral("\"Open Kolvi\" showed no panel"));
    return true;
}

void Gallery::closePanel()
{
    // The panel's own close (another window's may come first on the bus), pressed again while a
    // busy program lets a press go by.
    QElapsedTimer sincePressed;
    const bool closed = QTest::qWaitFor(
        [&] {
            const QRect panel = panelFrame();
            if (panel.isEmpty())
                return true;
            if (!sincePressed.isValid() || sincePressed.elapsed() > 2000) {
                if (std::unique_ptr<UiElement> close = programElementWhere(pid(), [&](const UiElement& element) {
                        return element.title() == QLatin1String("Close") && panel.contains(element.frame());
                    }))
                    (void)close->press();
                sincePressed.start();
            }
            return false;
        },
        20'000);
    if (!closed)
        missing(QStringLiteral("closed panel"), QStringLiteral("the panel stays on the screen"));
}

QRect Gallery::screen(int index) const
{
    return QGuiApplication::screens().at(index)->geometry();
}

} // namespace kolvi::test
