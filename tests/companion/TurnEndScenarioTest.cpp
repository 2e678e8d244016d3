#include "FakeCompanionParts.h"
#include "FakeRequestParts.h"
#include "FakeSpeechParts.h"
#include "agent/YorbAgentManager.h"
#include "app/CompanionComposition.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "companion/CompanionManager.h"
#include "companion/prompts/CompanionPromptTexts.h"
#include "companion/turn/TurnErrorHandling.h"
#include "core/AuthManager.h"
#include "core/RestAuthClient.h"
#include "llm/ClaudeAPI.h"
#include "llm/LlmTestSupport.h"
#include "platform/AppConfig.h"
#include "platform/x11/KeyModifierFlags.h"
#include "speech/capture/CompanionResponseOverlay.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "support/FakeAuthServer.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"
#include "support/MemoryAuthLocalStorage.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// One 1512×945 screen at twice the pixels, the pointer on it.
class OneScreen : public ScreenSource {
public:
    QList<CaptureDisplay> displays() const override
    {
        return {{QStringLiteral("screen1"), QRectF(0, 0, 1512, 945), 2.0}};
    }
    QPointF pointerLocation() const override { return {100, 100}; }
    QCoro::Task<Result<>> grab(QList<CaptureDisplay>, Grabbed onGrabbed) override
    {
        QImage image(3024, 1890, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        onGrabbed(0, image);
        co_return Result<>::success();
    }
};

// The model client talks to a loopback proxy; the speech service is out of reach.
class LoopbackModelServices : public test::OfflineServices {
public:
    LoopbackModelServices(std::shared_ptr<test::CompanionRecord> record, Clock& clock, QString chatURL)
        : OfflineServices(std::move(record), clock)
        , m_clock(clock)
        , m_chatURL(std::move(chatURL))
    {
    }
    std::unique_ptr<ClaudeAPI> makeClaudeAPI(const QString& model) override
    {
        ClaudeAPIEnvironment environment{[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                         &m_clock, [](const QString&) {}, [](const QString&) {}, nullptr};
        return std::make_unique<ClaudeAPI>(m_chatURL, model, std::move(environment));
    }

private:
    Clock& m_clock;
    QString m_chatURL;
};

// The agent loop's model: the first turn answers late with a failure, whatever happened meanwhile;
// later turns never answer.
class LateFailingModel : public AgentTurnSending {
public:
    explicit LateFailingModel(Clock& clock) : m_clock(clock) { }
    int calls = 0;
    QCoro::Task<Result<AgentTurnResult>> sendAgentTurn(QString, QJsonArray, QJsonArray, std::optional<QString>,
                                                       TextChunkHandler, CancelTokenPtr) override
    {
        const bool first = ++calls == 1;
        ClockDelay late(m_clock, first ? 5s : 3600s, &m_context, nullptr);
        co_await late;
        co_return Result<AgentTurnResult>::failure(Error::plain("ClaudeAPI", 500, "API Error (500): late"));
    }

private:
    Clock& m_clock;
    QObject m_context;
};

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

QByteArray textStream(const QByteArray& text)
{
    const QJsonObject delta{{"type", "content_block_delta"},
                            {"index", 0},
                            {"delta", QJsonObject{{"type", "text_delta"}, {"text", QString::fromUtf8(text)}}}};
    return test::sseEvent(R"({"type":"message_start","message":{"id":"m"}})")
        + test::sseEvent(QJsonDocument(delta).toJson(QJsonDocument::Compact))
        + test::sseEvent(R"({"type":"message_stop"})");
}

// Every text block of the request's last message.
QStringList lastMessageTexts(const QJsonObject& body)
{
    QStringList texts;
    for (const QJsonValue& block : body.value("messages").toArray().last().toObject().value("content").toArray())
        if (block.toObject().value("type") == QStringLiteral("text"))
            texts << block.toObject().value("text").toString();
    return texts;
}

// The program's account, signed in against a loopback sign-in service with a session of a minute;
// its failures are written to log.
struct LoopbackAccount {
    static inline const QString email = QStringLiteral("me@example.com");
    static inline const QString password = QStringLiteral("secret-pass");

    LoopbackAccount(Clock& clock, YorbDebugLog& log)
        : client(service->baseUrl().toString(), QString::fromLatin1(test::FakeAuthServer::anonKey), storage, clock)
        , account(
              client, std::nullopt, clock, [](const QString&) {}, &log)
    {
        service->addUser(email, password);
        service->setExpiresIn(60);
        QCoro::waitFor(account.signIn(email, password));
    }

    std::unique_ptr<test::FakeAuthServer> service = std::make_unique<test::FakeAuthServer>();
    test::MemoryAuthLocalStorage storage;
    RestAuthClient client;
    AuthManager account;
};

// The companion, started with every permission, its model behind a loopback proxy, its screen a
// fake, its chords and dictation fakes, on the fake clock.
class TurnEndScenarioTest : public ::testing::Test {
protected:
    TurnEndScenarioTest() { makeCompanion(); }
    ~TurnEndScenarioTest() override { endCompanion(); }

    // A fresh companion, started; the one before is stopped and gone.
    void makeCompanion() { makeCompanion(auth, proxy.url(QStringLiteral("/chat")).toString()); }
    // The same, of account's user, asking the model at chatURL.
    void makeCompanion(AuthManager& account, const QString& chatURL)
    {
        endCompanion();
        answers->accessibility = true;
        auto provider = std::make_unique<test::FakeProvider>();
        auto engine = std::make_unique<PoclaDictationManager>(
            PoclaDictationManager::Dependencies{std::move(provider), std::make_unique<test::FakeCapture>(),
                                                std::make_unique<test::FakePermissions>(), &clock});
        CompanionManager::Dependencies dependencies = test::fakeCompanionParts(answers, clock, &keySource, record);
        dependencies.dictationManager = std::move(engine);
        dependencies.services = std::make_unique<LoopbackModelServices>(record, clock, chatURL);
        dependencies.captureScreens = [this](bool atPointSize, int maxDimension, bool allScreens) {
            return allScreens ? captureAllScreens(atPointSize, maxDimension, screen)
                              : captureCursorScreen(atPointSize, maxDimension, screen);
        };
        auto voice = std::make_unique<test::FakeSystemVoice>();
        systemVoice = voice.get();
        dependencies.systemVoice = std::move(voice);
        companion = CompanionComposition::build(account, std::move(dependencies));
        companion->start();
        settle();
    }
    void endCompanion()
    {
        if (!companion)
            return;
        companion->stop();
        // A request stopped in flight lets go of its connection on the event loop.
        settle();
        companion.reset();
    }

    // Moves the clock on in small steps, letting the loopback proxy answer between them, until
    // done says so.
    bool runUntil(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                clock.advance(10ms);
                return done();
            },
            20000);
    }

    // A tour with one stop whose click the user makes.
    void clickDuringATour()
    {
        companion->startPointingTour({{QPointF(100, 100), QRectF(0, 0, 1512, 945), QStringLiteral("Save")}});
        ASSERT_TRUE(record->tourMonitor.handler);
        record->tourMonitor.handler();
        settle();
        ASSERT_TRUE(companion->isTurnRunning());
    }

    void useLateFailingModel()
    {
        AgentLoopServices loop = companion->yorbAgentManager().loopServices();
        loop.model = &model;
        companion->yorbAgentManager().setLoopServices(loop);
    }

    QStringList errorEvents() const { return record->events.filter(QStringLiteral("response_error")); }

    test::ShellTestEnvironment environment;
    test::FakeClock clock;
    test::LoopbackHttpServer proxy;
    OneScreen screen;
    LateFailingModel model{clock};
    // A user signed in, whose access token the turns send.
    test::FakeBackendAuthClient client{QStringLiteral("user@example.com")};
    AuthManager auth{client, std::nullopt, clock};
    std::shared_ptr<test::PermissionAnswers> answers = std::make_shared<test::PermissionAnswers>();
    std::shared_ptr<test::CompanionRecord> record = std::make_shared<test::CompanionRecord>();
    test::FakeKeySource* keySource = nullptr;
    test::FakeSystemVoice* systemVoice = nullptr;
    std::unique_ptr<CompanionManager> companion;
};

} // namespace

// The proxy fails the agent turn: the apology in the system voice, "response_error" with the
// error's text, the agent reset and the companion idle with no watchdog left.
TEST_F(TurnEndScenarioTest, AProxyFailureIsAnsweredWithTheApology)
{
    proxy.route("POST", "/chat",
                test::LoopbackHttpServer::Response::json(500, R"({"error":{"message":"overloaded"}})"));
    companion->submitTypedRequest(QStringLiteral("what's on my screen"));
    ASSERT_TRUE(runUntil([&] { return !companion->isTurnRunning(); }));

    EXPECT_EQ(systemVoice->spoken, QStringList{QStringLiteral("Sorry, something went wrong.")});
    const QStringList errors = errorEvents();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("response_error error=API Error (500): ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("overloaded")));
    EXPECT_EQ(record->console
                  .filter(QStringLiteral(
                      "⚠️ Companion response error: the language model's request failed: API Error (500)"))
                  .size(),
              1);
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    EXPECT_FALSE(companion->yorbAgentManager().isRunningAgentTask());
    EXPECT_FALSE(companion->yorbAgentManager().missionText().has_value());
    EXPECT_FALSE(companion->isVoiceStateWatchdogArmed());
}

// A deployment that gives the sign-in service but no proxy: the user signs in, and a turn says
// aloud what is missing instead of the bare apology, with the whole text on the console.
TEST_F(TurnEndScenarioTest, WithoutAProxyAddressASignedInUsersTurnSaysWhatIsMissing)
{
    ASSERT_FALSE(AppConfig::value(AppConfig::ProxyBaseURL).has_value());
    test::FakeAuthServer signInService;
    signInService.addUser(QStringLiteral("me@example.com"), QStringLiteral("secret-pass"));
    test::MemoryAuthLocalStorage storage;
    RestAuthClient signInClient(signInService.baseUrl().toString(), QString::fromLatin1(test::FakeAuthServer::anonKey),
                                storage, clock);
    AuthManager account(signInClient, AppConfig::value(AppConfig::ProxyBaseURL), clock, [](const QString&) {});
    QCoro::waitFor(account.signIn(QStringLiteral("me@example.com"), QStringLiteral("secret-pass")));
    ASSERT_TRUE(account.isSignedIn()) << account.errorMessageText().toStdString();
    makeCompanion(account, ClaudeAPI::configuredChatURL());
    // The companion goes before the account it was made for.
    const auto ending = qScopeGuard([this] { endCompanion(); });

    companion->submitTypedRequest(QStringLiteral("what's on my screen"));
    ASSERT_TRUE(runUntil([&] { return !companion->isTurnRunning(); }));

    EXPECT_EQ(systemVoice->spoken, QStringList{TurnErrorHandling::noProxyApology});
    const QString missing = AppConfig::missingMessage(AppConfig::ProxyBaseURL);
    EXPECT_EQ(record->console.filter(QStringLiteral("⚠️ Companion response error: ")),
              QStringList{QStringLiteral("⚠️ Companion response error: the language model's request failed: ")
                          + missing});
    EXPECT_EQ(errorEvents(), QStringList{QStringLiteral("response_error error=") + missing});
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    EXPECT_TRUE(proxy.requestsTo(QStringLiteral("/chat")).isEmpty());
    EXPECT_FALSE(signInService.http().requestsTo(QStringLiteral("/auth/v1/token")).isEmpty());
}

// A typed request while the session is due for renewal and the sign-in service is gone: the turn
// sends the access token it still has; once that has run out, nothing is sent, and the turn fails
// with the apology as a sign-in failure the log names, after the renewal's own failure.
TEST_F(TurnEndScenarioTest, WithTheSignInServiceGoneATurnSendsTheTokenWhileItIsValidAndNothingAfter)
{
    proxy.route("POST", "/chat", test::eventStream({{0, textStream("Here.")}}));
    LoopbackAccount user(clock, record->log->log);
    const std::optional<QString> token = QCoro::waitFor(user.account.accessToken());
    ASSERT_TRUE(token.has_value());
    makeCompanion(user.account, proxy.url(QStringLiteral("/chat")).toString());
    const auto ending = qScopeGuard([this] { endCompanion(); });
    user.service.reset();

    clock.advance(44s); // 16 s left, inside the renewal margin
    companion->submitTypedRequest(QStringLiteral("what's on my screen"));
    ASSERT_TRUE(runUntil([&] { return !companion->isTurnRunning(); }));
    // The turn and its acknowledgment.
    const QList<test::LoopbackHttpServer::Request> chats = proxy.requestsTo(QStringLiteral("/chat"));
    ASSERT_FALSE(chats.isEmpty());
    for (const test::LoopbackHttpServer::Request& chat : chats)
        EXPECT_EQ(chat.header("authorization"), "Bearer " + token->toUtf8());

    clock.advance(20s); // run out
    const qsizetype logAt = record->log->text().size();
    companion->submitTypedRequest(QStringLiteral("and now?"));
    ASSERT_TRUE(runUntil([&] { return !companion->isTurnRunning(); }));
    EXPECT_EQ(proxy.requestsTo(QStringLiteral("/chat")).size(), chats.size());
    EXPECT_EQ(systemVoice->spoken.last(), TurnErrorHandling::apology);
    EXPECT_EQ(errorEvents().size(), 1);
    const QString written = record->log->text().mid(logAt);
    const qsizetype renewal = written.indexOf(QStringLiteral("Session renewal failed: "));
    EXPECT_GE(renewal, 0) << written.toStdString();
    EXPECT_GT(written.indexOf(noValidSignIn().description), renewal) << written.toStdString();
    EXPECT_TRUE(user.account.isSignedIn()) << "kept for a later try";
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
}

// The sign-in service turns the renewal down during a typed request: nothing goes to the proxy,
// the turn apologises as any failed turn does, and though the sign-out stops the companion at once,
// as the program's shell does at every sign-out, the apology is let finish.
TEST_F(TurnEndScenarioTest, ARenewalTurnedDownDuringATurnIsApologisedForPastTheSignOutsStop)
{
    proxy.route("POST", "/chat", test::eventStream({{0, textStream("Here.")}}));
    LoopbackAccount user(clock, record->log->log);
    makeCompanion(user.account, proxy.url(QStringLiteral("/chat")).toString());
    const auto ending = qScopeGuard([this] { endCompanion(); });
    QObject::connect(&user.account, &AuthManager::currentUserChanged, companion.get(), [this, &user] {
        if (!user.account.isSignedIn())
            QMetaObject::invokeMethod(companion.get(), &CompanionManager::stop, Qt::QueuedConnection);
    });
    systemVoice->keepsSpeaking = true;
    user.service->revokeRefreshTokens();

    clock.advance(45s);
    companion->submitTypedRequest(QStringLiteral("what's on my screen"));
    ASSERT_TRUE(runUntil([&] { return !companion->isRunning(); }));
    settle();
    EXPECT_TRUE(proxy.requestsTo(QStringLiteral("/chat")).isEmpty());
    EXPECT_EQ(systemVoice->spoken, QStringList{TurnErrorHandling::apology});
    EXPECT_EQ(systemVoice->stops, 0);
    EXPECT_TRUE(systemVoice->isSpeaking());
    EXPECT_EQ(errorEvents().size(), 1);
    EXPECT_FALSE(user.account.isSignedIn());
    EXPECT_EQ(user.account.errorMessage(), AuthManager::sessionEndedMessage);
    // The pill shows the companion speaking until the apology is done.
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::responding);
    systemVoice->finish();
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
}

// Nothing waits for the apology in the system voice: the turn ends while the voice speaks. The
// companion stays responding (its pill showing) until the voice is done, or is stopped.
TEST_F(TurnEndScenarioTest, TheCompanionRespondsUntilTheSystemVoiceIsDone)
{
    proxy.route("POST", "/chat",
                test::LoopbackHttpServer::Response::json(500, R"({"error":{"message":"overloaded"}})"));
    systemVoice->keepsSpeaking = true;
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "heard out");
        companion->submitTypedRequest(QStringLiteral("what's on my screen"));
        ASSERT_TRUE(runUntil([&] { return !companion->isTurnRunning(); }));
        test::runFor(clock, 5s);
        EXPECT_EQ(systemVoice->spoken.last(), QStringLiteral("Sorry, something went wrong."));
        EXPECT_EQ(companion->voiceState(), CompanionVoiceState::responding);
        if (cut)
            companion->stop();
        else
            systemVoice->finish();
        EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    }
}

// A newer request cancels the turn; its model call fails afterwards all the same. The old turn
// ends quietly and the watchdog the newer request armed stays armed.
TEST_F(TurnEndScenarioTest, ATurnFailingAfterItWasCancelledEndsQuietly)
{
    useLateFailingModel();
    // The newer request is a dictation, answered by the proxy only much later.
    test::LoopbackHttpServer::Response late = test::eventStream({{0, textStream("Hello there.")}});
    late.delayMs = 60000;
    proxy.route("POST", "/chat", late);
    companion->submitTypedRequest(QStringLiteral("what's on my screen"));
    ASSERT_TRUE(runUntil([&] { return model.calls == 1; }));
    companion->handleTranscript(QStringLiteral("hello there"), std::nullopt, true, false);
    ASSERT_TRUE(runUntil([&] { return proxy.requestsTo(QStringLiteral("/chat")).size() == 1; }));
    // The old turn's call fails five seconds after it began.
    test::runFor(clock, 6s);

    EXPECT_TRUE(systemVoice->spoken.isEmpty());
    EXPECT_TRUE(errorEvents().isEmpty());
    EXPECT_TRUE(companion->isVoiceStateWatchdogArmed());
    EXPECT_TRUE(companion->isTurnRunning());
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::processing);
}

// The click on the tour's last stop asks the proxy once, without tools, with the fixed words and
// 768-pixel screenshots; the reply points at the next thing and joins the history.
TEST_F(TurnEndScenarioTest, TheTourClickAsksWhatIsNextAndPointsThere)
{
    proxy.route("POST", "/chat", test::eventStream({{0, textStream("Now click Export. [POINT:768,0:Export]")}}));
    clickDuringATour();
    ASSERT_TRUE(runUntil([&] { return !companion->isTurnRunning(); }));

    const QList<test::LoopbackHttpServer::Request> requests = proxy.requestsTo(QStringLiteral("/chat"));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject body = test::jsonBody(requests[0]);
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_EQ(body.value("system").toArray().first().toObject().value("text").toString(),
              CompanionPromptTexts::companionSystemPrompt);
    const QStringList texts = lastMessageTexts(body);
    EXPECT_TRUE(texts.contains(QStringLiteral("ok, done — what's next?"))) << texts.join('|').toStdString();
    EXPECT_EQ(texts.filter(QStringLiteral("(image dimensions: 768x480 pixels)")).size(), 1);

    EXPECT_EQ(companion->detectedElementScreenLocation(), std::optional(QPointF(1512, 945)));
    EXPECT_EQ(companion->detectedElementBubbleText(), std::optional(QStringLiteral("Export")));
    ASSERT_EQ(companion->conversationHistory().size(), 1);
    EXPECT_EQ(companion->conversationHistory()[0].userTranscript, QStringLiteral("ok, done — what's next?"));
    EXPECT_EQ(companion->conversationHistory()[0].assistantResponse, QStringLiteral("Now click Export."));
    // The speech service is out of reach here: the system voice says it.
    EXPECT_EQ(systemVoice->spoken, QStringList{QStringLiteral("Now click Export.")});
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
}

// The follow-up is the current turn: a chord press or a new request ends it before it asks, and
// it leaves the voice state to what came after it.
TEST_F(TurnEndScenarioTest, WhatEndsATurnEndsTheFollowUp)
{
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        CompanionVoiceState state;
    };
    const Case cases[] = {
        {"a chord press",
         [this] {
             keySource->flags(KeyModifierFlags::control | KeyModifierFlags::option);
             settle();
         },
         CompanionVoiceState::listening},
        {"a typed request",
         [this] {
             companion->submitTypedRequest(QStringLiteral("open my mail"));
             settle();
         },
         CompanionVoiceState::processing},
        {"stop", [this] { companion->stop(); }, CompanionVoiceState::idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeCompanion();
        useLateFailingModel();
        proxy.clearRequests();
        proxy.route("POST", "/chat", test::eventStream({{0, textStream("Now click Export. [POINT:768,0:Export]")}}));
        clickDuringATour();
        test::runFor(clock, 200ms);
        c.interrupt();
        test::runFor(clock, 2s);
        settle();

        EXPECT_TRUE(proxy.requestsTo(QStringLiteral("/chat")).isEmpty());
        EXPECT_TRUE(companion->conversationHistory().isEmpty());
        EXPECT_TRUE(systemVoice->spoken.isEmpty());
        EXPECT_EQ(companion->voiceState(), c.state);
    }
}
