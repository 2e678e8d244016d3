// The companion's turn with its real model and speech clients against a fake proxy on loopback.
#include "CompanionFixture.h"
#include "FakeSpeechParts.h"
#include "agent/AgentTaskStore.h"
#include "agent/YorbAgentManager.h"
#include "llm/ClaudeAPI.h"
#include "meetings/MeetingTranscriptionError.h"
#include "speech/output/ElevenLabsTTSClient.h"
#include "support/FakeModelProxy.h"
#include "support/TestMediaLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The model and speech clients of the program, on the fake proxy's routes.
class LoopbackServices : public test::OfflineServices {
public:
    LoopbackServices(std::shared_ptr<test::CompanionRecord> record, Clock& clock, const QUrl& proxy)
        : OfflineServices(std::move(record), clock)
        , m_clock(clock)
        , m_proxy(proxy)
    {
    }

    std::unique_ptr<ClaudeAPI> makeClaudeAPI(const QString& model) override
    {
        ClaudeAPIEnvironment environment{[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                         &m_clock, [](const QString&) {}, [](const QString&) {}, nullptr};
        return std::make_unique<ClaudeAPI>(m_proxy.toString() + QStringLiteral("/chat"), model, std::move(environment));
    }
    std::unique_ptr<ElevenLabsTTSClient> makeSpeechClient() override
    {
        return std::make_unique<ElevenLabsTTSClient>(
            m_proxy.toString() + QStringLiteral("/tts"),
            []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, log(), m_clock,
            test::mediaLibrary());
    }

private:
    Clock& m_clock;
    QUrl m_proxy;
};

class ReplyOverLoopbackTest : public test::CompanionFixture {
protected:
    ReplyOverLoopbackTest()
    {
        answers->accessibility = true;
        makeCompanion([this](CompanionManager::Dependencies& parts) {
            parts.systemVoice = std::make_unique<test::FakeSystemVoice>();
            parts.captureScreens = [this](bool, int, bool) -> QCoro::Task<Result<QList<CompanionScreenCapture>>> {
                co_return Result<QList<CompanionScreenCapture>>::success({screen});
            };
            parts.agentTaskStore = &store;
            parts.services = std::make_unique<LoopbackServices>(record, clock, proxy.baseUrl());
        });
        companion->start();
        settle();
    }
    ~ReplyOverLoopbackTest() override { companion.reset(); }

    // Moves the clock on while the turn runs; the proxy answers in real time meanwhile. The turn
    // also waits on real work (the speech made by outside programs, the media pipeline loading it,
    // the sound server playing it), which a busy machine stretches many times over: the deadline
    // only catches a turn that never ends. A request may wait for the press's context before its
    // turn starts, so the turn counts as run once the model was asked and the turn is over.
    bool runTurn()
    {
        return QTest::qWaitFor(
            [&] {
                clock.advance(10ms);
                return !proxy.chatRequests().isEmpty() && !companion->isTurnRunning();
            },
            75'000);
    }

    test::FakeModelProxy proxy;
    CompanionScreenCapture screen{QByteArray("\xff\xd8\xff jpeg"),
                                  QStringLiteral("screen1"),
                                  true,
                                  1512,
                                  945,
                                  QRectF(0, 0, 1512, 945),
                                  1568,
                                  980};
    test::TestLog testLog{clock};
    QTemporaryDir folder;
    AgentTaskStore store{folder.filePath(QStringLiteral("agent-tasks.json")), clock, testLog.log};
};

// The companion as the program makes it, never started: until it has asked, this computer counts
// as unable to transcribe meetings.
class MeetingsUnsupportedOverLoopbackTest : public test::CompanionFixture {
protected:
    MeetingsUnsupportedOverLoopbackTest()
    {
        makeCompanion([this](CompanionManager::Dependencies& parts) {
            parts.services = std::make_unique<LoopbackServices>(record, clock, proxy.baseUrl());
        });
    }
    ~MeetingsUnsupportedOverLoopbackTest() override { companion.reset(); }

    test::FakeModelProxy proxy;
};

} // namespace

// What the user hears on asking for a meeting where none can be transcribed is the text of the
// error a meeting's start gives here.
TEST_F(MeetingsUnsupportedOverLoopbackTest, AStartOfAMeetingIsAnsweredAloudWithTheTextOfItsError)
{
    ASSERT_FALSE(companion->meetingFlow().isSupported());
    companion->submitTypedRequest(QStringLiteral("start transcribing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !proxy.speechRequests().isEmpty(); }, 20'000));
    const QString spoken =
        QJsonDocument::fromJson(proxy.speechRequests().first().body).object().value("text").toString();
    EXPECT_EQ(spoken, QStringLiteral("meeting transcription isn't available on this computer"));
    EXPECT_EQ(spoken, MeetingTranscriptionError::unsupportedError().description);
    EXPECT_TRUE(proxy.chatRequests().isEmpty()) << "no turn is sent for it";
}

TEST_F(ReplyOverLoopbackTest, AStreamedAgentReplyRunsItsToolThenItsMissionIsRecordedAndItsAnswerSpoken)
{
    proxy.scriptChat(
        {test::FakeModelProxy::toolCallReply(QStringLiteral("Let me look."), "toolu_1", "bash",
                                             QJsonObject{{"command", "echo hi"}}),
         test::FakeModelProxy::textReply(QStringLiteral("[MISSION: tidy desktop] done. [POINT:10,10:Trash]"))});
    companion->handleTranscript(QStringLiteral("tidy my desktop"), std::nullopt, false, false);
    ASSERT_TRUE(runTurn());

    const QList<test::FakeModelProxy::Request> turns = proxy.chatRequests();
    ASSERT_EQ(turns.size(), 2);
    const QJsonArray messages = QJsonDocument::fromJson(turns[1].body).object().value("messages").toArray();
    const QJsonObject result = messages.last().toObject().value("content").toArray().first().toObject();
    EXPECT_EQ(result.value("type").toString(), QStringLiteral("tool_result"));
    EXPECT_EQ(result.value("tool_use_id").toString(), QStringLiteral("toolu_1"));

    // The acknowledgment may be spoken first; the answer is spoken without its tags.
    const auto spokenText = [](const test::FakeModelProxy::Request& request) {
        return QJsonDocument::fromJson(request.body).object().value("text").toString();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<test::FakeModelProxy::Request> speeches = proxy.speechRequests();
            return !speeches.isEmpty() && spokenText(speeches.last()) == QLatin1String("done.");
        },
        30'000));
    for (const test::FakeModelProxy::Request& speech : proxy.speechRequests())
        EXPECT_FALSE(speech.headers.contains("authorization"));
    ASSERT_EQ(store.tasks().size(), 1);
    EXPECT_EQ(store.tasks().first().title, QStringLiteral("tidy desktop"));
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
}
