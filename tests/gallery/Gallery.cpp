#include "Gallery.h"

#include "knowledge/CatalogSkill.h"
#include "support/FakeModelProxy.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTest>
#include <QTextStream>

#include <X11/keysym.h>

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

} // namespace

Gallery::Gallery(const QString& folder) : m_folder(folder)
{
    m_folder.mkpath(QStringLiteral("."));
    LoopbackHttpServer& proxy = m_user.proxy().http();
    proxy.route("GET", QStringLiteral("/skills"), LoopbackHttpServer::Response::json(200, librarySkills()));
    // The user moderates the library: the review queue is theirs.
    proxy.route("GET", QStringLiteral("/skills/pending"), LoopbackHttpServer::Response::json(200, librarySkills()));
}

bool Gallery::run()
{
    if (const std::optional<QString> failed = m_user.startSignedOut(QStringLiteral(KOLVI_PROGRAM))) {
        missing(QStringLiteral("sign-in panel"), *failed);
        return false;
    }
    // Everything else needs a signed-in user past the setup.
    if (!signInAndSetUp())
        return false;
    typingCardAndKeyHint();
    voicePillAndReplies();
    resultCard();
    railPages();
    skills();
    library();
    meetingPill();
    QTextStream out(stdout);
    out << "gallery: " << m_folder.entryList({QStringLiteral("*.png")}).size() << " pictures in "
        << m_folder.absolutePath() << "\n";
    return m_missing.isEmpty();
}

bool Gallery::signInAndSetUp()
{
    if (!savePage(QStringLiteral("sign-in"), QStringLiteral("Sign in to continue")))
        return false;
    const auto field = [this](const QString& role) {
        return programElementWhere(pid(), [&](const UiElement& element) { return element.role() == role; });
    };
    std::unique_ptr<UiElement> email = field(QStringLiteral("AXTextField"));
    std::unique_ptr<UiElement> password = field(UiElement::passwordFieldRole);
    if (!email || !password || !email->setText(SignedInProgram::email)
        || !password->setText(SignedInProgram::password)) {
        return missing(QStringLiteral("setup page"), QStringLiteral("the sign-in form's fields can't be filled in"));
    }
    if (!press(QStringLiteral("setup page"), QStringLiteral("Sign In"))
        || !savePage(QStringLiteral("setup"), QStringLiteral("Welcome to Kolvi."))
        || !press(QStringLiteral("dashboard"), QStringLiteral("Grant Screen Content")))
        return false;
    if (!waitForProgramElement(pid(), QStringLiteral("You're all set. Hit Start to meet Kolvi.")))
        missing(QStringLiteral("setup page, all set"), QStringLiteral("\"You're all set\" never showed"));
    else
        save(QStringLiteral("setup-all-set"), panelFrame());
    if (!press(QStringLiteral("dashboard"), QStringLiteral("Start")))
        return false;
    // Start closes the panel and brings up the overlay; the tray opens the panel on the dashboard.
    if (!QTest::qWaitFor([] { return panelFrame().isEmpty(); }, 10'000))
        return missing(QStringLiteral("dashboard"), QStringLiteral("Start left the panel open"));
    return openPanel() && savePage(QStringLiteral("dashboard"), QStringLiteral("Ask Kolvi anything…"));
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
    } else {
        QTest::qWait(1500); // the pointer's flight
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

void Gallery::skills()
{
    if (!openPanel() || !press(QStringLiteral("skills page"), QStringLiteral("Settings"))
        || !press(QStringLiteral("skills page"), QStringLiteral("Skills"))
        || !savePage(QStringLiteral("skills"), QStringLiteral("My Skills")))
        return;
    if (press(QStringLiteral("skill editor"), QStringLiteral("Create a skill"))
        && savePage(QStringLiteral("skill-editor"), QStringLiteral("Create skill")))
        press(QStringLiteral("skills page"), QStringLiteral("Cancel"));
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
    // The form's close, then the window's.
    for (int i = 0; i < 3; ++i) {
        const QList<ProgramWindow> shown = visibleWindows(pid());
        if (std::none_of(shown.begin(), shown.end(), [&](const ProgramWindow& w) { return w.id == window.id; }))
            break;
        if (std::unique_ptr<UiElement> close = programElement(pid(), QStringLiteral("Close")))
            pressUntilTaken(*close);
        QTest::qWait(settleMs);
    }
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
    if (press(QStringLiteral("meetings page after a meeting"), QStringLiteral("Stop transcribing")))
        waitForProgramElement(pid(), QStringLiteral("Transcribe this meeting"), 60'000);
}

bool Gallery::missing(const QString& window, const QString& why)
{
    QTextStream(stderr) << "gallery: the " << window << " did not appear: " << why << "\n";
    // What became of the program tells a window it never made from one it made too late.
    if (m_missing.isEmpty())
        QTextStream(stderr) << m_user.program().state() << "\n";
    m_missing.append(window);
    return false;
}

void Gallery::save(const QString& name, const QRect& area)
{
    if (area.isEmpty() || !grabArea(area).save(m_folder.filePath(name + QStringLiteral(".png"))))
        missing(name, QStringLiteral("its picture can't be saved"));
}

bool Gallery::savePage(const QString& name, const QString& text)
{
    if (!waitForProgramElement(pid(), text))
        return missing(name, QStringLiteral("\"") + text + QStringLiteral("\" never showed"));
    QTest::qWait(settleMs);
    const QRect panel = panelFrame();
    if (panel.isEmpty())
        return missing(name, QStringLiteral("the panel isn't on the screen"));
    save(name, panel);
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

bool Gallery::waitForVoiceState(const QString& state, qsizetype from)
{
    return QTest::qWaitFor(
        [&] {
            const QString log = m_user.diagnosticLog().mid(from);
            return log.contains(QStringLiteral(" → ") + state + QLatin1Char('\n'));
        },
        30'000);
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
    if (std::unique_ptr<UiElement> close = programElement(pid(), QStringLiteral("Close")))
        pressUntilTaken(*close);
    if (!QTest::qWaitFor([] { return panelFrame().isEmpty(); }, 10'000))
        missing(QStringLiteral("closed panel"), QStringLiteral("the panel stays on the screen"));
}

QRect Gallery::screen(int index) const
{
    return QGuiApplication::screens().at(index)->geometry();
}

} // namespace kolvi::test
