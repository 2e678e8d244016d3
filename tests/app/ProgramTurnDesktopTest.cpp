// The real program on the test desktop, signed in against the loopback auth service and answering
// through a loopback fake proxy, driven only from outside: keys through XTest, the pointer, the
// screens it draws on, its console and its diagnostic log.
#include "ProgramSurface.h"
#include "SignedInProgram.h"

#include "core/SecretServiceKeychain.h"
#include "core/UserAPIKeys.h"
#include "platform/atspi/AccessibilityBus.h"
#include "speech/dictation/TestSpeech.h"
#include "support/ImageDifference.h"
#include "support/SinkRecorder.h"
#include "support/SpeakerPlayback.h"
#include "support/TestDesktop.h"
#include "support/UnpluggedSoundDevices.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace kolvi;
using namespace kolvi::test;

namespace {

// The user part of a "/chat" request's last message: its images with the label after each, and
// the request text that comes last.
struct UserTurn {
    QList<QByteArray> images;
    QStringList labels;
    QString text;
};

UserTurn lastUserTurn(const FakeModelProxy::Request& request)
{
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value("messages").toArray();
    const QJsonValue content = messages.last().toObject().value("content");
    UserTurn turn;
    if (content.isString()) {
        turn.text = content.toString();
        return turn;
    }
    const QJsonArray blocks = content.toArray();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QJsonObject block = blocks[i].toObject();
        if (block.value("type") == QLatin1String("image")) {
            turn.images.append(
                QByteArray::fromBase64(block.value("source").toObject().value("data").toString().toLatin1()));
            turn.labels.append(blocks[i + 1].toObject().value("text").toString());
            ++i;
        } else if (block.value("type") == QLatin1String("text")) {
            turn.text = block.value("text").toString();
        }
    }
    return turn;
}

// The tool results a "/chat" request sends back, by tool-use id.
QMap<QString, QJsonObject> toolResults(const FakeModelProxy::Request& request)
{
    QMap<QString, QJsonObject> results;
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value("messages").toArray();
    for (const QJsonValue& message : messages)
        for (const QJsonValue& block : message.toObject().value("content").toArray())
            if (block.toObject().value("type") == QLatin1String("tool_result"))
                results.insert(block.toObject().value("tool_use_id").toString(), block.toObject());
    return results;
}

QString resultText(const QJsonObject& result)
{
    const QJsonValue content = result.value("content");
    if (content.isString())
        return content.toString();
    QString text;
    for (const QJsonValue& block : content.toArray())
        text += block.toObject().value("text").toString();
    return text;
}

QString speechText(const FakeModelProxy::Request& request)
{
    return QJsonDocument::fromJson(request.body).object().value("text").toString();
}

void keep(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(KOLVI_ARTIFACT_DIR));
    image.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/") + name);
}

// Plays samples (16 kHz mono 16-bit) into the test desktop's microphone; true once all were played.
bool speakIntoMicrophone(const QByteArray& samples)
{
    std::atomic<bool> played = false;
    std::thread player(playIntoMicrophone, samples, std::ref(played));
    const bool finished = QTest::qWaitFor([&] { return played.load(); }, 60'000);
    player.join();
    return finished;
}

// The system prompt of a "/chat" request.
QString systemPrompt(const FakeModelProxy::Request& request)
{
    const QJsonValue system = QJsonDocument::fromJson(request.body).object().value("system");
    if (system.isString())
        return system.toString();
    QString text;
    for (const QJsonValue& block : system.toArray())
        text += block.toObject().value("text").toString();
    return text;
}

// The meetings the program saved for the user.
QJsonArray savedMeetings(const SignedInProgram& user)
{
    QFile file(user.recordFile(QStringLiteral("meetings.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? document.array() : document.object().value("meetings").toArray();
}

// The record streams the sound server has open, of any program.
int recordStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(10'000))
        return -1;
    return int(QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// The windows of the program the size of the recording pill.
qsizetype meetingPills(qint64 processId)
{
    const QList<ProgramWindow> windows = visibleWindows(processId);
    return std::count_if(windows.begin(), windows.end(),
                         [](const ProgramWindow& window) { return window.frame.size() == QSize(340, 76); });
}

// The screenshot's pixel (x, y) of screen as a global point.
QPoint globalPoint(const QRect& screen, const QImage& shot, int x, int y)
{
    return screen.topLeft()
        + QPoint(qRound(double(x) * screen.width() / shot.width()),
                 qRound(double(y) * screen.height() / shot.height()));
}

class ProgramTurnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(Display);
        KOLVI_REQUIRE(SessionBus);
        KOLVI_REQUIRE(Keyring);
        KOLVI_REQUIRE(Audio);
        KOLVI_REQUIRE(Accessibility);
        // Accessibility on, as for a user of a screen reader: the program's panel can be read and
        // its buttons pressed from outside.
        ASSERT_TRUE(AccessibilityBus::setEnabled(true));
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the test desktop has two screens";
        const std::optional<QString> failed = user.start(QStringLiteral(KOLVI_PROGRAM));
        ASSERT_FALSE(failed) << failed->toStdString();
    }

    // Types the request and sends it; returns where the diagnostic log stood before, once the
    // proxy has the request.
    qsizetype ask(const char* text)
    {
        const qsizetype chats = proxy().chatRequests().size();
        const qsizetype logAt = user.diagnosticLog().size();
        user.typeRequest(text);
        user.pressReturn();
        const bool asked = QTest::qWaitFor([&] { return proxy().chatRequests().size() > chats; }, 20'000);
        EXPECT_TRUE(asked) << user.output().toStdString() << "\n" << user.diagnosticLog().mid(logAt).toStdString();
        if (!asked)
            throw std::runtime_error("the request never reached the proxy");
        return logAt;
    }

    // Waits until the proxy was asked to speak text.
    bool waitForSpeech(const QString& text)
    {
        return QTest::qWaitFor(
            [&] {
                for (const FakeModelProxy::Request& request : proxy().speechRequests())
                    if (speechText(request) == text)
                        return true;
                return false;
            },
            20'000);
    }

    // Push to talk: holds Ctrl+Alt, speaks the words into the microphone once the program listens,
    // and lets go once the program's recognizer has got as far as the word heard, however far behind
    // the microphone a busy machine has it: the words have reached the program. Should it never show
    // that word, the keys go all the same: what the program made of the words is for the test to judge.
    void pushToTalk(const AudioBuffer& words, const QString& heard)
    {
        const qsizetype logAt = user.diagnosticLog().size();
        const qsizetype outputAt = user.output().size();
        user.keyboard().press(XK_Control_L);
        user.keyboard().press(XK_Alt_L);
        ASSERT_TRUE(QTest::qWaitFor([&] { return user.voiceState(logAt) == QLatin1String("listening"); }, 10'000))
            << user.diagnosticLog().toStdString();
        const QByteArray silence(9600, '\0'); // 0.3 s
        ASSERT_TRUE(speakIntoMicrophone(silence + words.data() + silence + silence));
        (void)QTest::qWaitFor([&] { return recognizedSoFar(outputAt).contains(heard, Qt::CaseInsensitive); }, 30'000);
        user.keyboard().release(XK_Alt_L);
        user.keyboard().release(XK_Control_L);
    }

    // The text the program's recognizer last reported in its console after its first `from` characters.
    QString recognizedSoFar(qsizetype from)
    {
        const QString marker = QStringLiteral("🎙️ PoclaDictationManager: recognized so far: ");
        const QString output = user.output().mid(from);
        const qsizetype at = output.lastIndexOf(marker);
        if (at < 0)
            return {};
        const qsizetype start = at + marker.size();
        return output.mid(start, output.indexOf(QLatin1Char('\n'), start) - start);
    }

    // The element of the program that shows text, once it shows.
    std::unique_ptr<UiElement> shown(const QString& text)
    {
        std::unique_ptr<UiElement> found = waitForProgramElement(user.program().processId(), text);
        EXPECT_TRUE(found) << text.toStdString() << "\n" << user.output().toStdString();
        return found;
    }

    // The text field whose accessible name is title, once it shows.
    std::unique_ptr<UiElement> field(const QString& title)
    {
        const QStringList roles{QStringLiteral("AXTextField"), QStringLiteral("AXTextArea"),
                                UiElement::passwordFieldRole};
        std::unique_ptr<UiElement> found;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                found = programElementWhere(user.program().processId(), [&](const UiElement& element) {
                    return element.title() == title && roles.contains(element.role());
                });
                return found != nullptr;
            },
            20'000))
            << title.toStdString();
        return found;
    }

    bool press(const QString& text)
    {
        std::unique_ptr<UiElement> element = shown(text);
        return element && pressUntilTaken(*element);
    }

    // Opens the panel from the tray menu on the page of the rail's row.
    bool openPage(const QString& row)
    {
        const TrayMenu menu = trayMenuOf(user.program().processId());
        return menu.isValid() && chooseTrayMenuItem(menu, QStringLiteral("Open Kolvi")) && press(row);
    }

    FakeModelProxy& proxy() { return user.proxy(); }

    // The toolkit's warnings in the program's error stream after its first `from` characters.
    QStringList toolkitWarnings(qsizetype from = 0)
    {
        const QString mark = QString::fromLatin1(RunningProgram::toolkitMessageMark);
        QStringList warnings;
        for (const QString& line : user.program().errorOutput().mid(from).split(QLatin1Char('\n'))) {
            const QString type = line.mid(mark.size());
            if (line.startsWith(mark) && !type.startsWith(QLatin1String("debug"))
                && !type.startsWith(QLatin1String("info")))
                warnings.append(line);
        }
        return warnings;
    }

    SignedInProgram user;
};

} // namespace

// A screenshot of screen as the turn sends it: a JPEG whose longest side is 1568 pixels, in the
// screen's proportions.
void expectScreenshotOf(const QByteArray& jpeg, const QRect& screen)
{
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8\xff"));
    const QImage image = QImage::fromData(jpeg, "JPEG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(qMax(image.width(), image.height()), 1568);
    EXPECT_NEAR(double(image.width()) / image.height(), double(screen.width()) / screen.height(), 0.01);
}

void expectRequestText(const QString& text, const QString& request)
{
    EXPECT_TRUE(text.startsWith(request + QStringLiteral("\n\nright now it is "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("with the correct timezone offset."))) << text.toStdString();
}

TEST_F(ProgramTurnDesktop, ATypedRequestSendsTheScreenUnderThePointerAndTheAnswerIsSpokenAndPointedAt)
{
    proxy().scriptChat({FakeModelProxy::textReply(QStringLiteral("Here. [POINT:100,100:Save]"))});
    const QRect screen = QGuiApplication::screens().at(1)->geometry();
    // The pointer rests on the second screen, away from where the answer points.
    QCursor::setPos(screen.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == screen.center(); }, 5000));
    const QImage wholeBefore = grabArea(screen);

    const qsizetype logAt = ask("what is on my screen");

    // One request, with the screen under the pointer (a request that names no other screen sends
    // that one alone).
    ASSERT_EQ(proxy().chatRequests().size(), 1);
    const FakeModelProxy::Request chat = proxy().chatRequests().first();
    EXPECT_TRUE(chat.header("authorization").startsWith("Bearer ")) << chat.header("authorization").toStdString();
    const UserTurn turn = lastUserTurn(chat);
    ASSERT_EQ(turn.images.size(), 1) << chat.body.left(2000).toStdString();
    expectScreenshotOf(turn.images[0], screen);
    EXPECT_TRUE(turn.labels[0].contains(QStringLiteral("cursor is on this screen"))) << turn.labels[0].toStdString();
    expectRequestText(turn.text, QStringLiteral("what is on my screen"));

    ASSERT_TRUE(waitForSpeech(QStringLiteral("Here."))) << user.output().toStdString();
    for (const FakeModelProxy::Request& speech : proxy().speechRequests())
        EXPECT_FALSE(speech.headers.contains("authorization"));

    // The overlay of the second screen draws the pointer where the answer points.
    const QPoint point = globalPoint(screen, QImage::fromData(turn.images[0], "JPEG"), 100, 100);
    const QRect target(point - QPoint(40, 40), QSize(80, 80));
    const QImage before = wholeBefore.copy(target.translated(-screen.topLeft()));
    QImage after;
    const bool drawn = QTest::qWaitFor(
        [&] {
            after = grabArea(target);
            return meanDifference(after, before) > 8.0;
        },
        10'000);
    keep(grabArea(screen), QStringLiteral("program-turn-pointing.png"));
    EXPECT_TRUE(drawn) << meanDifference(after, before);

    EXPECT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
}

TEST_F(ProgramTurnDesktop, FailedAndCutRepliesAreApologisedForAndTheNextRequestIsAnswered)
{
    proxy().scriptChat({FakeModelProxy::failure(500),
                        FakeModelProxy::cutOffReply(QStringLiteral("This answer breaks off before its end.")),
                        FakeModelProxy::textReply(QStringLiteral("Both are here."))});
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCursor::setPos(screens[1]->geometry().center());
    SinkRecorder speaker;
    for (const char* request : {"what is this", "and what is that"}) {
        const qsizetype logAt = ask(request);
        EXPECT_TRUE(user.waitForIdle(logAt)) << request << "\n" << user.diagnosticLog().toStdString();
    }
    // Each failure is apologised for in the system voice, never through the speech service; where no
    // speech engine runs, the console says so instead.
    const QString noVoice = QStringLiteral("⚠️ System voice unavailable");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return user.output().contains(noVoice) || speaker.loudestSoFar() > 1000; }, 30'000))
        << "no apology was heard";
    EXPECT_TRUE(proxy().speechRequests().isEmpty());
    EXPECT_EQ(user.output().count(QStringLiteral("⚠️ Companion response error: ")), 2)
        << user.output().toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return user.analyticsEvents().count(QStringLiteral("response_error")) == 2; }, 20'000))
        << user.analyticsEvents().join(' ').toStdString();

    // A request that names both screens sends both, the one under the pointer first.
    const qsizetype logAt = ask("what is on both screens");
    const UserTurn turn = lastUserTurn(proxy().chatRequests().last());
    ASSERT_EQ(turn.images.size(), 2);
    expectScreenshotOf(turn.images[0], screens[1]->geometry());
    expectScreenshotOf(turn.images[1], screens[0]->geometry());
    EXPECT_EQ(turn.labels[0].left(turn.labels[0].indexOf(QStringLiteral(" (image"))),
              QStringLiteral("screen 1 of 2 \u2014 cursor is on this screen (primary focus)"));
    EXPECT_EQ(turn.labels[1].left(turn.labels[1].indexOf(QStringLiteral(" (image"))),
              QStringLiteral("screen 2 of 2 \u2014 secondary screen"));
    expectRequestText(turn.text, QStringLiteral("what is on both screens"));
    EXPECT_TRUE(waitForSpeech(QStringLiteral("Both are here."))) << user.output().toStdString();
    EXPECT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
}

TEST_F(ProgramTurnDesktop, AnAgentTurnRunsTheCommandAndSendsItsOutputBack)
{
    proxy().scriptChat({FakeModelProxy::toolCallReply(QStringLiteral("Let me run that."), "toolu_bash", "bash",
                                                      QJsonObject{{"command", "echo hi"}}),
                        FakeModelProxy::textReply(QStringLiteral("It printed hi."))});
    const qsizetype logAt = ask("say hi in a terminal");
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy().chatRequests().size() == 2; }, 30'000))
        << user.output().toStdString();
    const QMap<QString, QJsonObject> results = toolResults(proxy().chatRequests()[1]);
    ASSERT_TRUE(results.contains(QStringLiteral("toolu_bash")))
        << proxy().chatRequests()[1].body.left(3000).toStdString();
    EXPECT_FALSE(results[QStringLiteral("toolu_bash")].value("is_error").toBool());
    // The command's output, after its exit code.
    const QString output = resultText(results[QStringLiteral("toolu_bash")]);
    EXPECT_TRUE(output.split(QLatin1Char('\n')).contains(QStringLiteral("hi"))) << output.toStdString();
    EXPECT_TRUE(waitForSpeech(QStringLiteral("It printed hi."))) << user.output().toStdString();
    EXPECT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
}

TEST_F(ProgramTurnDesktop, ASpokenRequestReachesTheProxyAsTheRecognisedText)
{
    QTemporaryDir folder;
    QString error;
    const auto speech = makeTestSpeech(QStringLiteral("open the terminal and list my files"), folder.path(), &error);
    ASSERT_TRUE(speech) << error.toStdString();
    proxy().scriptChat({FakeModelProxy::textReply(QStringLiteral("Here."))});

    const qsizetype logAt = user.diagnosticLog().size();
    pushToTalk(*speech, QStringLiteral("terminal"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !proxy().chatRequests().isEmpty(); }, 30'000))
        << user.output().toStdString() << user.diagnosticLog().toStdString();
    const QString text = lastUserTurn(proxy().chatRequests().first()).text;
    const QString request = text.left(text.indexOf(QStringLiteral("\n\nright now it is ")));
    EXPECT_TRUE(request.contains(QStringLiteral("open")) && request.contains(QStringLiteral("terminal")))
        << text.toStdString();
    EXPECT_TRUE(waitForSpeech(QStringLiteral("Here.")));
    EXPECT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
}

TEST_F(ProgramTurnDesktop, ARiskyCommandWaitsInThePanelWhereDenyingItRemovesNothing)
{
    const QString folder = user.homeFolder() + QStringLiteral("/x");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile kept(folder + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    proxy().scriptChat(
        {FakeModelProxy::toolCallReply(QString(), "toolu_rm", "bash", QJsonObject{{"command", "rm -rf ~/x"}}),
         FakeModelProxy::textReply(QStringLiteral("I left it alone."))});
    const qsizetype logAt = ask("clear out my x folder");

    // The panel shows the whole command with Deny and Allow.
    std::unique_ptr<UiElement> deny;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            deny = programElement(user.program().processId(), QStringLiteral("Deny"));
            return deny != nullptr;
        },
        60'000))
        << user.output().toStdString() << user.diagnosticLog().mid(logAt).toStdString()
        << describeProgramSurface(user.program().processId()).toStdString();
    EXPECT_TRUE(waitForProgramElement(user.program().processId(), QStringLiteral("rm -rf ~/x")));
    EXPECT_TRUE(waitForProgramElement(user.program().processId(), QStringLiteral("Allow")));
    QTest::qWait(500);
    keep(grabArea(QGuiApplication::screens().at(0)->geometry()), QStringLiteral("program-turn-confirmation.png"));
    EXPECT_EQ(proxy().chatRequests().size(), 1) << "the command waits for the answer";

    // A program busy on a loaded machine may miss the bus's time cap: pressed again, as a user would.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deny->press() == std::nullopt; }, 20'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy().chatRequests().size() == 2; }, 20'000))
        << user.output().toStdString();
    const QJsonObject denied = toolResults(proxy().chatRequests()[1]).value(QStringLiteral("toolu_rm"));
    EXPECT_TRUE(denied.value("is_error").toBool());
    EXPECT_EQ(resultText(denied), QStringLiteral("Command was denied by the user."));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kept.txt")));
    EXPECT_TRUE(waitForSpeech(QStringLiteral("I left it alone."))) << user.output().toStdString();
    EXPECT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
}

TEST_F(ProgramTurnDesktop, AFileToolsCardSaysWhatItWouldReadOrWriteAndWhy)
{
    const QString profile = user.homeFolder() + QStringLiteral("/.profile");
    QFile start(profile);
    ASSERT_TRUE(start.open(QIODevice::WriteOnly));
    start.write("export EDITOR=nano\n");
    start.close();
    proxy().scriptChat(
        {FakeModelProxy::toolCallReply(QString(), "toolu_profile", "write_file",
                                       QJsonObject{{"path", "~/.profile"}, {"content", "export PATH=/opt/x:$PATH\n"}}),
         FakeModelProxy::toolCallReply(QString(), "toolu_keys", "read_file",
                                       QJsonObject{{"path", "~/.aws/credentials"}}),
         FakeModelProxy::textReply(QStringLiteral("I left them alone."))});
    const qsizetype logAt = ask("put /opt/x on my path and check my cloud keys");

    const struct {
        const char* id;
        QString title;
        QString reason;
    } cards[] = {
        {"toolu_profile", QStringLiteral("Confirm file write"),
         QStringLiteral("This writes outside the folders the agent may change without asking.")},
        {"toolu_keys", QStringLiteral("Confirm file read"),
         QStringLiteral("This reads your private keys or saved passwords.")},
    };
    qsizetype requests = 1;
    for (const auto& card : cards) {
        SCOPED_TRACE(card.id);
        std::unique_ptr<UiElement> deny;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                deny = programElement(user.program().processId(), QStringLiteral("Deny"));
                return deny != nullptr && proxy().chatRequests().size() == requests;
            },
            60'000))
            << user.diagnosticLog().mid(logAt).toStdString()
            << describeProgramSurface(user.program().processId()).toStdString();
        EXPECT_TRUE(waitForProgramElement(user.program().processId(), card.title))
            << describeProgramSurface(user.program().processId()).toStdString();
        EXPECT_TRUE(waitForProgramElement(user.program().processId(), card.reason));
        EXPECT_FALSE(programElement(user.program().processId(), QStringLiteral("Confirm command")));
        ASSERT_TRUE(pressUntilTaken(*deny));
        ++requests;
        ASSERT_TRUE(QTest::qWaitFor([&] { return proxy().chatRequests().size() == requests; }, 20'000))
            << user.output().toStdString();
        EXPECT_TRUE(
            toolResults(proxy().chatRequests().last()).value(QString::fromLatin1(card.id)).value("is_error").toBool());
    }
    EXPECT_TRUE(waitForSpeech(QStringLiteral("I left them alone.")));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    EXPECT_EQ(start.readAll(), "export EDITOR=nano\n");
    EXPECT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
}

TEST_F(ProgramTurnDesktop, AnAgentTasksStepsShowInThePanelAndTheAgentsPageReopensItsResult)
{
    const QString folder = user.homeFolder() + QStringLiteral("/x");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString mission = QStringLiteral("Tidy the x folder");
    const QString answer = QStringLiteral("I left the x folder as it was.");
    proxy().scriptChat({FakeModelProxy::toolCallReply(QStringLiteral("[MISSION:%1] Let me clear it.").arg(mission),
                                                      "toolu_rm", "bash", QJsonObject{{"command", "rm -rf ~/x"}}),
                        FakeModelProxy::textReply(answer)});
    const qsizetype pid = user.program().processId();
    const auto waitForElement = [&](const QString& text) {
        std::unique_ptr<UiElement> found;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = programElement(pid, text);
                return found != nullptr;
            },
            20'000);
        EXPECT_TRUE(shown) << text.toStdString() << "\n" << user.output().toStdString();
        return found;
    };
    const qsizetype logAt = ask("tidy my x folder");

    // The task's page shows its step while the command waits for the answer.
    ASSERT_TRUE(waitForElement(QStringLiteral("On it…")));
    EXPECT_TRUE(waitForElement(QStringLiteral("rm -rf ~/x")));
    std::unique_ptr<UiElement> deny = waitForElement(QStringLiteral("Deny"));
    ASSERT_TRUE(deny);
    keep(grabArea(QGuiApplication::screens().at(0)->geometry()), QStringLiteral("program-turn-agent-task.png"));
    // A program busy on a loaded machine may miss the bus's time cap: pressed again, as a user would.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deny->press() == std::nullopt; }, 20'000));
    ASSERT_TRUE(waitForSpeech(answer)) << user.output().toStdString();
    ASSERT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
    EXPECT_FALSE(programElement(pid, answer)) << "no result card is open yet";

    // The Agents page lists the finished task; a click brings back its result card and hides the panel.
    const TrayMenu menu = trayMenuOf(pid);
    ASSERT_TRUE(menu.isValid());
    ASSERT_TRUE(chooseTrayMenuItem(menu, QStringLiteral("Open Kolvi")));
    std::unique_ptr<UiElement> agents = waitForElement(QStringLiteral("Agents"));
    ASSERT_TRUE(agents);
    ASSERT_EQ(agents->press(), std::nullopt);
    std::unique_ptr<UiElement> task = waitForElement(mission);
    ASSERT_TRUE(task);
    EXPECT_TRUE(
        waitForProgramElement(pid, QStringLiteral("Tasks Kolvi has run. Open one to read it again or keep going.")));
    keep(grabArea(QGuiApplication::screens().at(0)->geometry()), QStringLiteral("program-turn-agents-page.png"));
    ASSERT_EQ(task->press(), std::nullopt);
    EXPECT_TRUE(waitForElement(answer));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !programElement(pid,
                                   QStringLiteral("Tasks Kolvi has run. Open one to read it again or keep going."));
        },
        20'000))
        << "the panel hides";
    keep(grabArea(QGuiApplication::screens().at(0)->geometry()), QStringLiteral("program-turn-reopened-task.png"));
}

TEST_F(ProgramTurnDesktop, TheTrayMenuOpensThePanelWhoseRailRowsAreNamedOnTheAccessibilityBusAndItsQuitEndsTheProgram)
{
    TrayMenu menu;
    QMap<QString, int> items;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            menu = trayMenuOf(user.program().processId());
            items = menu.isValid() ? trayMenuItems(menu) : QMap<QString, int>();
            return items.contains(QStringLiteral("Open Kolvi")) && items.contains(QStringLiteral("Quit Kolvi"));
        },
        20'000))
        << QStringList(items.keys()).join(',').toStdString();

    chooseTrayMenuItem(menu, QStringLiteral("Open Kolvi"));
    for (const char* row : {"Home", "What can Kolvi do?", "Agents", "Memory", "Connect apps", "Settings"}) {
        std::unique_ptr<UiElement> found;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                found = programElement(user.program().processId(), QString::fromUtf8(row));
                return found != nullptr;
            },
            20'000))
            << row;
    }

    chooseTrayMenuItem(menu, QStringLiteral("Quit Kolvi"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !user.program().isRunning(); }, 20'000));
    EXPECT_TRUE(user.output().contains(QStringLiteral("Companion stopped"))) << user.output().toStdString();
}

TEST_F(ProgramTurnDesktop, TheHomePageFollowsTheCapabilitiesIntroductionWithoutAToolkitWarning)
{
    // Each line of the introduction is spoken for a while, long enough to be back on Home in time.
    proxy().setSpeech(LoopbackHttpServer::Response::text(
        200, FakeModelProxy::spokenMp3(QStringLiteral("Each of these lines takes a few seconds to say.")),
        "audio/mpeg"));
    const qsizetype errorsAt = user.program().errorOutput().size();
    const qsizetype logAt = user.diagnosticLog().size();
    ASSERT_TRUE(openPage(QStringLiteral("What can Kolvi do?")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !proxy().speechRequests().isEmpty(); }, 30'000))
        << user.diagnosticLog().mid(logAt).toStdString();
    // Home while the companion thinks and speaks: its ask bar says so, with its symbol pulsing.
    ASSERT_TRUE(press(QStringLiteral("Home")));
    EXPECT_TRUE(shown(QStringLiteral("Thinking…")));
    EXPECT_TRUE(user.waitForIdle(logAt, 120'000)) << user.diagnosticLog().mid(logAt).toStdString();
    const QStringList warnings = toolkitWarnings(errorsAt);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.size() << " warnings, the first:\n"
                                    << warnings.mid(0, 10).join('\n').toStdString();
}

TEST(ProgramFirstRun, TheSetupPageLeadsToStartAndTheNextStartOpensOnTheDashboardWhoseQuitEndsTheProgram)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    KOLVI_REQUIRE(Keyring);
    KOLVI_REQUIRE(Audio);
    KOLVI_REQUIRE(Accessibility);
    ASSERT_TRUE(AccessibilityBus::setEnabled(true));
    SignedInProgram user;
    std::optional<QString> failed = user.start(QStringLiteral(KOLVI_PROGRAM), false);
    ASSERT_FALSE(failed) << failed->toStdString();
    const auto waitFor = [&](const QString& text) {
        std::unique_ptr<UiElement> found;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                found = programElement(user.program().processId(), text);
                return found != nullptr;
            },
            20'000))
            << text.toStdString() << "\n"
            << user.output().toStdString();
        return found;
    };

    // A first start: the welcome, and the one permission this desktop can't know yet.
    EXPECT_TRUE(waitFor(QStringLiteral("Welcome to Kolvi.")));
    std::unique_ptr<UiElement> grant = waitFor(QStringLiteral("Grant Screen Content"));
    ASSERT_TRUE(grant);
    ASSERT_EQ(grant->press(), std::nullopt);
    std::unique_ptr<UiElement> start = waitFor(QStringLiteral("Start"));
    ASSERT_TRUE(start);
    EXPECT_TRUE(
        waitForProgramElement(user.program().processId(), QStringLiteral("You're all set. Hit Start to meet Kolvi.")));
    ASSERT_EQ(start->press(), std::nullopt);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return user.analyticsEvents().contains(QStringLiteral("onboarding_started")); }, 20'000))
        << user.analyticsEvents().join(',').toStdString();

    // The next start opens on the dashboard.
    failed = user.start(QStringLiteral(KOLVI_PROGRAM), false);
    ASSERT_FALSE(failed) << failed->toStdString();
    EXPECT_TRUE(waitFor(QStringLiteral("Ask Kolvi anything…")));
    EXPECT_TRUE(waitFor(QStringLiteral("Mascot")));
    EXPECT_FALSE(programElement(user.program().processId(), QStringLiteral("Welcome to Kolvi.")));

    std::unique_ptr<UiElement> quit = waitFor(QStringLiteral("Quit Kolvi"));
    ASSERT_TRUE(quit);
    ASSERT_EQ(quit->press(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !user.program().isRunning(); }, 20'000));
    EXPECT_TRUE(user.output().contains(QStringLiteral("Companion stopped"))) << user.output().toStdString();
}

TEST_F(ProgramTurnDesktop, ARememberedFactAndASkillWrittenOnItsPageShowInThePanelAndReachTheNextPrompt)
{
    const QString fact = QStringLiteral("drinks green tea every morning");
    proxy().scriptChat({FakeModelProxy::textReply(QStringLiteral("Noted. [REMEMBER: %1]").arg(fact)),
                        FakeModelProxy::textReply(QStringLiteral("Green tea."))});
    qsizetype logAt = ask("remember that i drink green tea every morning");
    ASSERT_TRUE(waitForSpeech(QStringLiteral("Noted."))) << user.output().toStdString();
    ASSERT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
    EXPECT_FALSE(systemPrompt(proxy().chatRequests().first()).contains(fact));

    // The memory page lists the fact.
    ASSERT_TRUE(openPage(QStringLiteral("Memory")));
    EXPECT_TRUE(shown(fact));

    // A skill written on the skills page, active once created.
    const QString instructions = QStringLiteral("Answer every question in exactly three short lines.");
    ASSERT_TRUE(press(QStringLiteral("Settings")));
    ASSERT_TRUE(press(QStringLiteral("Skills")));
    ASSERT_TRUE(press(QStringLiteral("Create a skill")));
    std::unique_ptr<UiElement> name = field(QStringLiteral("Name"));
    std::unique_ptr<UiElement> body = field(QStringLiteral("Instructions"));
    ASSERT_TRUE(name && body);
    ASSERT_TRUE(name->setText(QStringLiteral("Three lines")));
    ASSERT_TRUE(body->setText(instructions));
    ASSERT_TRUE(press(QStringLiteral("Create skill")));
    EXPECT_TRUE(shown(QStringLiteral("Three lines")));
    keep(grabArea(QGuiApplication::screens().at(0)->geometry()), QStringLiteral("program-turn-skill-created.png"));

    // The next request carries both in its system prompt.
    logAt = ask("what should i drink");
    const QString prompt = systemPrompt(proxy().chatRequests().last());
    EXPECT_TRUE(prompt.contains(fact)) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(instructions)) << prompt.toStdString();
    EXPECT_TRUE(waitForSpeech(QStringLiteral("Green tea."))) << user.output().toStdString();
    EXPECT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();
}

TEST_F(ProgramTurnDesktop, AMeetingStartedAndStoppedByVoiceIsSavedWithBothSpeakersAndShownOnTheMeetingsPage)
{
    QTemporaryDir folder;
    QString error;
    const auto start = makeTestSpeech(QStringLiteral("start transcribing"), folder.path(), &error);
    const auto mine = makeTestSpeech(QStringLiteral("open the terminal and list my files"), folder.path(), &error);
    const auto stop = makeTestSpeech(QStringLiteral("stop transcribing"), folder.path(), &error);
    ASSERT_TRUE(start && mine && stop) << error.toStdString();
    proxy().setShortReply(FakeModelProxy::messageReply(
        QStringLiteral("TITLE: Quarterly report\nSUMMARY: The report is ready.\nACTION: Send the report")));
    const qint64 pid = user.program().processId();

    pushToTalk(*start, QStringLiteral("transcribing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return meetingPills(pid) == 1; }, 30'000))
        << user.output().toStdString() << user.diagnosticLog().toStdString();

    // The other side of the call through the speaker, then the user into the microphone.
    const std::optional<QString> played =
        playIntoSpeaker(QStringLiteral("The quarterly report is ready for review."), folder.path());
    ASSERT_FALSE(played) << played->toStdString();
    const QByteArray silence(16000, '\0'); // half a second
    ASSERT_TRUE(speakIntoMicrophone(silence + mine->data() + silence + silence));

    pushToTalk(*stop, QStringLiteral("transcribing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedMeetings(user).size() == 1; }, 60'000))
        << user.output().toStdString() << user.diagnosticLog().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return meetingPills(pid) == 0; }, 20'000));
    const QJsonObject meeting = savedMeetings(user).first().toObject();
    EXPECT_EQ(meeting.value("title").toString(), QStringLiteral("Quarterly report"));
    QSet<QString> speakers;
    for (const QJsonValue& segment : meeting.value("segments").toArray())
        speakers.insert(segment.toObject().value("speaker").toString());
    EXPECT_EQ(speakers, (QSet<QString>{QStringLiteral("you"), QStringLiteral("others")}))
        << QJsonDocument(meeting).toJson().toStdString();

    // The meetings page lists it; its transcript shows both speakers.
    ASSERT_TRUE(openPage(QStringLiteral("Meetings")));
    ASSERT_TRUE(press(QStringLiteral("Quarterly report")));
    EXPECT_TRUE(shown(QStringLiteral("The report is ready.")));
    ASSERT_TRUE(press(QStringLiteral("Transcript")));
    EXPECT_TRUE(shown(QStringLiteral("You")));
    EXPECT_TRUE(shown(QStringLiteral("Others")));
    keep(grabArea(QGuiApplication::screens().at(0)->geometry()), QStringLiteral("program-turn-meeting.png"));
}

TEST_F(ProgramTurnDesktop, OwnKeysSavedOnTheSettingsPageAreSentWithTheRequestsAsTheirHeaders)
{
    // Whatever happens, the desktop's keyring holds no keys for the tests after this one.
    const auto forgetKeys = qScopeGuard([] {
        SecretServiceKeychain keyring(Clock::system());
        for (const QString& account : {kAnthropicAccount, kElevenLabsAccount})
            QCoro::waitFor(keyring.remove(kUserAPIKeysService, account));
    });
    const auto saveKey = [&](const QString& title, const QString& key) {
        std::unique_ptr<UiElement> input = field(title);
        return input && input->setText(key) && press(QStringLiteral("Save ") + title);
    };
    ASSERT_TRUE(openPage(QStringLiteral("Settings")));
    ASSERT_TRUE(saveKey(QStringLiteral("Anthropic API key"), QStringLiteral("sk-ant-own-key")));
    ASSERT_TRUE(shown(QStringLiteral("Remove Anthropic API key")));
    ASSERT_TRUE(saveKey(QStringLiteral("ElevenLabs API key"), QStringLiteral("el-own-key")));
    ASSERT_TRUE(shown(QStringLiteral("Remove ElevenLabs API key")));

    proxy().scriptChat({FakeModelProxy::textReply(QStringLiteral("With your own keys."))});
    const qsizetype logAt = ask("tell me a joke");
    EXPECT_EQ(proxy().chatRequests().last().header("x-user-anthropic-key"), "sk-ant-own-key");
    ASSERT_TRUE(waitForSpeech(QStringLiteral("With your own keys."))) << user.output().toStdString();
    EXPECT_EQ(proxy().speechRequests().last().header("x-user-elevenlabs-key"), "el-own-key");
    EXPECT_TRUE(user.waitForIdle(logAt)) << user.diagnosticLog().toStdString();

    // Removed, they are sent no more.
    ASSERT_TRUE(openPage(QStringLiteral("Settings")));
    ASSERT_TRUE(press(QStringLiteral("Remove Anthropic API key")));
    ASSERT_TRUE(press(QStringLiteral("Remove ElevenLabs API key")));
    ASSERT_TRUE(shown(QStringLiteral("Save ElevenLabs API key")));
    ASSERT_TRUE(shown(QStringLiteral("Save Anthropic API key")));
    proxy().scriptChat({FakeModelProxy::textReply(QStringLiteral("With the service's keys."))});
    ask("tell me another joke");
    EXPECT_FALSE(proxy().chatRequests().last().headers.contains("x-user-anthropic-key"));
    ASSERT_TRUE(waitForSpeech(QStringLiteral("With the service's keys."))) << user.output().toStdString();
    EXPECT_FALSE(proxy().speechRequests().last().headers.contains("x-user-elevenlabs-key"));
}

TEST_F(ProgramTurnDesktop, SigningOutEndsTheRunningMeetingAndSilencesTheAnswerBeingSpoken)
{
    const qint64 pid = user.program().processId();
    const int streamsBefore = recordStreams();
    ASSERT_TRUE(openPage(QStringLiteral("Meetings")));
    ASSERT_TRUE(press(QStringLiteral("Transcribe this meeting")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return meetingPills(pid) == 1; }, 30'000)) << user.output().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordStreams() == streamsBefore + 2; }, 20'000))
        << "the meeting records the speaker and the microphone";

    // A long answer is being spoken when the user signs out.
    const QString answer = QStringLiteral(
        "This answer goes on for a good while, long enough to be cut short. It tells of the weather, of the "
        "trains that run late on a Monday, of the bakery on the corner and of the long walk home along the river.");
    proxy().setSpeech(LoopbackHttpServer::Response::text(200, FakeModelProxy::spokenMp3(answer), "audio/mpeg"));
    proxy().scriptChat({FakeModelProxy::textReply(answer)});
    const qsizetype logAt = ask("tell me something long");
    ASSERT_TRUE(user.waitForLog(QStringLiteral("TTS playback started"), logAt)) << user.diagnosticLog().toStdString();
    SinkRecorder speaking;
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaking.loudestSoFar() > 1000; }, 10'000)) << "the answer is heard";
    speaking.stop(); // its own record stream would count as one of the meeting's

    ASSERT_TRUE(openPage(QStringLiteral("Home")));
    ASSERT_TRUE(press(QStringLiteral("Sign out")));
    ASSERT_TRUE(shown(QStringLiteral("Sign in to continue")));
    // The meeting ends: the pill goes and nothing is recorded any more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return meetingPills(pid) == 0; }, 20'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordStreams() == streamsBefore; }, 20'000));
    // Nothing more is heard of the answer, which had seconds left to run: once what was already on
    // its way to the speaker has drained, however long a busy machine takes, it stays quiet for longer
    // than any pause between the answer's words.
    const auto quietStretch = [] {
        SinkRecorder listening;
        QTest::qWait(1500);
        return listening.loudestSoFar() < 1000;
    };
    EXPECT_TRUE(QTest::qWaitFor(quietStretch, 8'000)) << user.diagnosticLog().toStdString();
}

// The speaker and the microphone pulled out while a meeting records: no library is misused as
// they go, the meeting runs on until the user stops it, and it ends as a meeting that heard nothing.
TEST_F(ProgramTurnDesktop, SoundDevicesGoingAwayMidMeetingLeaveTheMeetingToBeStoppedAsUsual)
{
    const qint64 pid = user.program().processId();
    const int streamsBefore = recordStreams();
    ASSERT_TRUE(openPage(QStringLiteral("Meetings")));
    ASSERT_TRUE(press(QStringLiteral("Transcribe this meeting")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return meetingPills(pid) == 1; }, 30'000)) << user.output().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordStreams() == streamsBefore + 2; }, 20'000));
    {
        UnpluggedSoundDevices unplugged;
        ASSERT_FALSE(unplugged.failure()) << unplugged.failure()->toStdString();
        // The server ends both of the meeting's streams with their devices.
        EXPECT_TRUE(QTest::qWaitFor([&] { return recordStreams() == streamsBefore; }, 20'000));
    }
    EXPECT_EQ(meetingPills(pid), 1);
    ASSERT_TRUE(press(QStringLiteral("Stop transcribing")));
    EXPECT_TRUE(waitForSpeech(QStringLiteral("stopped — but i didn't catch anything worth saving.")))
        << user.diagnosticLog().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return meetingPills(pid) == 0; }, 20'000));
    const QStringList criticals = user.program().criticalMessages();
    EXPECT_TRUE(criticals.isEmpty()) << criticals.join(QLatin1Char('\n')).toStdString();
}
