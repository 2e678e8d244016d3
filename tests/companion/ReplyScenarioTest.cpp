/*
 * Drives the companion through whole turns in one process, from a key press, typed request or
 * transcript to the spoken answer, with scripted parts standing in for the model, speech, screen
 * and desktop. The fixture hands these parts over while the companion is built and keeps raw
 * pointers or shared state, through which the tests set up a turn and read what came of it. Time
 * is the fake clock's, so a turn goes on only while a test advances the clock and settles the
 * event loop. The saved tasks and memory are real stores on a temporary folder, which lets a test
 * check the file as well as the running state.
 */
#include "CompanionFixture.h"
#include "FakeReplyParts.h"
#include "FakeRequestParts.h"
#include "FakeSpeechParts.h"
#include "agent/AgentTaskStore.h"
#include "agent/YorbAgentManager.h"
#include "knowledge/KnowledgeStores.h"
#include "knowledge/YorbMemory.h"
#include "knowledge/YorbSessionState.h"
#include "knowledge/YorbSkillStore.h"
#include "overlay/windows/CursorOverlayState.h"
#include "platform/x11/KeyModifierFlags.h"
#include "shortcuts/PoclaPushToTalkShortcut.h"
#include "ui/YorbActionToastPresenter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// Offline services whose typing panel the test can read.
class PanelServices : public test::OfflineServices {
public:
    using OfflineServices::OfflineServices;

    // The submit handler is dropped, so nothing can be sent from this panel; tests call
    // submitTypedRequest on the companion instead. The caller owns the panel, and only a plain
    // pointer to it is kept here.
    std::unique_ptr<TypedRequestPanel> makeTypedRequestPanel(TypedRequestPanel::SubmitHandler,
                                                             TypedRequestPanel::OpenRule canOpen) override
    {
        auto made = std::make_unique<test::FakeTypedRequestPanel>();
        made->openRule = std::move(canOpen);
        panel = made.get();
        return made;
    }

    // Null until the companion asks for a panel, which is why tests assert on it before reading
    // through it.
    test::FakeTypedRequestPanel* panel = nullptr;
};

// The companion, started, with a scripted model, speech on the fake clock, one screen of
// 1512 × 945 points captured at 1568 × 980 pixels, and saved tasks of its own.
class ReplyScenarioTest : public test::CompanionFixture {
protected:
    ReplyScenarioTest()
    {
        // Set before the companion is built and started, so that the permission is already there
        // when it first asks.
        answers->accessibility = true;
        makeCompanion([this](CompanionManager::Dependencies& parts) {
            auto playback = std::make_unique<test::FakeSpeech>(clock);
            // The pointer is taken before the move, because the unique_ptr is empty afterwards.
            // The system voice and the services below follow the same order.
            speech = playback.get();
            parts.speechPlayback = std::move(playback);
            auto voice = std::make_unique<test::FakeSystemVoice>();
            systemVoice = voice.get();
            parts.systemVoice = std::move(voice);
            // Ignores its arguments and gives the same single screen each time, so the coordinates
            // in a scripted reply always refer to a known image size.
            parts.captureScreens = [this](bool, int, bool) -> QCoro::Task<Result<QList<CompanionScreenCapture>>> {
                co_return Result<QList<CompanionScreenCapture>>::success({screen});
            };
            parts.clipboardPaste = std::make_unique<test::RecordingClipboardPaste>(desktopCalls);
            parts.agentTaskStore = &store;
            parts.turn.knowledge = &knowledge;
            parts.turn.toasts = &toasts;
            parts.pressContext = std::make_unique<test::FakePressContext>(pressDesktop);
            auto services = std::make_unique<PanelServices>(record, clock);
            // The local variable hides the member of the same name, so the member needs this->
            // here.
            this->services = services.get();
            parts.services = std::move(services);
        });
        // The loop gets the addresses of model and executor, members of this fixture, so both must
        // outlive the companion. It is done before start so that the first turn already meets the
        // scripted model.
        companion->yorbAgentManager().setLoopServices({&model, &executor, {}, nullptr, nullptr});
        companion->start();
        settle();
    }
    // The companion belongs to the base class, whose members are destroyed after those of this
    // class. Without the reset it would outlive the store, knowledge, toasts and model it holds
    // pointers to.
    ~ReplyScenarioTest() override { companion.reset(); }

    // Moves the clock on until the turn has ended.
    void runTurn()
    {
        // At most 3000 steps of 10 ms, or 30 seconds on the fake clock, so a turn that never ends
        // fails rather than hangs. With no turn running the loop does nothing, so the request must
        // have begun its turn before this is called.
        for (int step = 0; step < 3000 && companion->isTurnRunning(); ++step) {
            clock.advance(10ms);
            settle();
        }
        // A failed ASSERT returns from this helper only: the test is marked as failed, but its
        // body goes on after the call.
        ASSERT_FALSE(companion->isTurnRunning());
    }

    // Takes the whole set of modifiers now held, not a change to it: control and option together
    // press the shortcut, and 0 lets go of everything.
    void keys(quint64 flags)
    {
        keySource->flags(flags);
        settle();
    }

    // Pixels and points share one scale on both axes: 1512 / 1568 and 945 / 980 are both about
    // 0.964.
    CompanionScreenCapture screen{
        QByteArray("jpeg"), QStringLiteral("screen1"), true, 1512, 945, QRectF(0, 0, 1512, 945), 1568, 980};
    test::ScriptedModel model;
    test::IdleExecutor executor;
    test::TestLog testLog{clock};
    // Members are built in the order they are declared, so the folder and the log must stand above
    // the stores that take them, and the three knowledge stores above the KnowledgeStores that
    // joins them.
    QTemporaryDir folder;
    AgentTaskStore store{folder.filePath(QStringLiteral("agent-tasks.json")), clock, testLog.log};
    YorbMemory memory{folder.path(), clock, testLog.log};
    YorbSkillStore skills{folder.path(), clock, testLog.log};
    YorbSessionState session{folder.path(), clock, testLog.log};
    KnowledgeStores knowledge{memory, skills, session};
    YorbActionToastPresenter toasts{clock, [] {}};
    std::shared_ptr<QStringList> desktopCalls = std::make_shared<QStringList>();
    std::shared_ptr<test::PressDesktop> pressDesktop = std::make_shared<test::PressDesktop>();
    // These three point into objects the companion's parts own, so they hold good only until the
    // companion is reset.
    test::FakeSpeech* speech = nullptr;
    test::FakeSystemVoice* systemVoice = nullptr;
    PanelServices* services = nullptr;
};

} // namespace

TEST_F(ReplyScenarioTest, AQuestionAboutTheScreenPointsAtItSpeaksAndDrawsWhenTheAnswerStarts)
{
    model.replies = {QStringLiteral("top right. [POINT:1568,0:Save][BOX:0,0,10,10:x]")};
    // Keeps the number of spoken texts at the first change that shows a mark. Later changes leave
    // it alone, so 1 means the answer had reached the speech part before any mark appeared, and 0
    // would mean the marks came first.
    std::optional<qsizetype> spokenWhenMarked;
    QObject::connect(companion.get(), &CompanionManager::changed, companion.get(), [&] {
        if (!spokenWhenMarked && !companion->screenAnnotations().isEmpty())
            spokenWhenMarked = speech->spoken.size();
    });

    keys(KeyModifierFlags::control | KeyModifierFlags::option);
    keys(0);
    provider->final(QStringLiteral("what's this?"));
    settle();
    ASSERT_TRUE(companion->isTurnRunning());
    runTurn();

    const CursorOverlayState& overlay = companion->cursorState();
    const std::optional<PointingTarget> target = overlay.pointingTarget();
    ASSERT_TRUE(target);
    // The tag counts image pixels from the top left: x is 1568 × 1512 / 1568 = 1512, and y = 0 at
    // the top becomes 945 once y runs upward.
    EXPECT_EQ(target->screenLocation, QPointF(1512, 945)) << "the top-right corner, in global points with y up";
    EXPECT_EQ(target->displayFrame, QRectF(0, 0, 1512, 945));
    EXPECT_EQ(target->bubbleText, QStringLiteral("Save"));
    EXPECT_EQ(speech->spoken, QStringList({"top right."}));
    EXPECT_EQ(spokenWhenMarked, 1) << "the marks appear once the answer plays";
    ASSERT_EQ(overlay.screenAnnotations().size(), 1);
    EXPECT_EQ(companion->conversationHistory().size(), 1);
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    EXPECT_TRUE(companion->isOverlayVisible());
    EXPECT_FALSE(companion->isVoiceStateWatchdogArmed());
}

TEST_F(ReplyScenarioTest, AnAnswerIsWrittenIntoThePanelOnlyForATypedTurnWithReplyInTextOn)
{
    struct Case {
        const char* name;
        bool typed;
        bool replyInText;
        bool written;
    };
    model.replies = {QStringLiteral("It is your desktop.")};
    for (const Case& c : {Case{"typed, in text", true, true, true}, Case{"typed, aloud", true, false, false},
                          Case{"spoken, in text", false, true, false}}) {
        SCOPED_TRACE(c.name);
        // All three cases share one companion, so the speech record and the panel's text are
        // emptied first; otherwise a result of the case before could pass for this one's.
        speech->spoken.clear();
        companion->textInputPanelController().setReplyText(QString());
        companion->setTypedReplyInTextEnabled(c.replyInText);
        if (c.typed)
            companion->submitTypedRequest(QStringLiteral("what's on my screen"));
        else
            companion->handleTranscript(QStringLiteral("what's on my screen"), std::nullopt, false, false);
        // Lets the request start its turn, since runTurn would return at once if none were running
        // yet.
        settle();
        runTurn();
        ASSERT_NE(services->panel, nullptr);
        EXPECT_EQ(services->panel->replyText, c.written ? QStringLiteral("It is your desktop.") : QString());
        EXPECT_EQ(services->panel->visible, c.written);
        EXPECT_EQ(speech->spoken, c.written ? QStringList() : QStringList({"It is your desktop."}));
        EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
        // The panel shown by a typed case would otherwise still be visible when the next case
        // expects it hidden.
        services->panel->hide();
    }
}

TEST_F(ReplyScenarioTest, ASignOutDuringASpokenAnswerLeavesTheNextSessionIdleAndReadyToType)
{
    model.replies = {QStringLiteral("It is your desktop, and here is a long story about it.")};
    // Long enough that the answer is still playing when the companion is stopped.
    speech->seconds = 30;
    companion->handleTranscript(QStringLiteral("what's on my screen"), std::nullopt, false, false);
    for (int step = 0; step < 3000 && speech->spoken.isEmpty(); ++step) {
        clock.advance(10ms);
        settle();
    }
    ASSERT_TRUE(speech->isPlaying());
    ASSERT_EQ(companion->voiceState(), CompanionVoiceState::responding);

    companion->stop();
    settle();
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    companion->start();
    // Twice the length of the 30-second answer, so an end of playback left over from the old
    // session would fall due within this step.
    clock.advance(60s);
    settle();
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle) << "nothing of the old answer comes back";
    // The modifiers go down first, then the key arrives with the same flags, and then all is
    // released, as in a real chord.
    keys(PoclaPushToTalkShortcut::textInputValue);
    keySource->key(PoclaPushToTalkShortcut::textInputKeysym, PoclaPushToTalkShortcut::textInputValue);
    keys(0);
    ASSERT_NE(services->panel, nullptr);
    EXPECT_TRUE(services->panel->visible) << "the first typing chord of the new session opens the panel";
}

TEST_F(ReplyScenarioTest, ASignOutLeavesNothingOfTheAccountsTurnsForTheNextOne)
{
    companion->handleTranscript(QStringLiteral("what's on my screen"), std::nullopt, false, false);
    settle();
    runTurn();
    // The turn itself leaves a conversation entry and a screen capture. The focus image, the
    // meeting offer and the last transcript are set by hand, so that the checks after the restart
    // have something to find cleared.
    TurnContext& context = companion->core().context;
    context.pendingFocusRegionImageData = QByteArray("crop");
    context.didJustOfferMeetingTranscription = true;
    companion->setLastTranscript(QStringLiteral("what's on my screen"));
    ASSERT_EQ(companion->conversationHistory().size(), 1);
    ASSERT_TRUE(companion->lastCursorScreenCapture());

    companion->stop();
    companion->start();
    settle();
    EXPECT_TRUE(companion->conversationHistory().isEmpty());
    EXPECT_EQ(companion->pendingFocusRegionImageData(), std::nullopt);
    EXPECT_FALSE(companion->lastCursorScreenCapture());
    EXPECT_FALSE(companion->didJustOfferMeetingTranscription()) << "a yes now starts no meeting";
    EXPECT_EQ(companion->lastTranscript(), std::nullopt);
}

TEST_F(ReplyScenarioTest, AMissionIsRecordedEvenWhenTheSpeechServiceFails)
{
    speech->fails = true;
    model.replies = {QStringLiteral("[MISSION: tidy desktop] done. [POINT:10,10:Trash]")};
    companion->handleTranscript(QStringLiteral("tidy my desktop"), std::nullopt, false, false);
    runTurn();
    // The system voice takes over the answer when the speech part fails, and it too gets the text
    // without the tags: only "done." is left of the reply.
    EXPECT_EQ(systemVoice->spoken, QStringList({"done."}));
    EXPECT_TRUE(record->events.contains(QStringLiteral("tts_error error=speech service unavailable")));
    ASSERT_EQ(store.tasks().size(), 1);
    EXPECT_EQ(store.tasks().first().title, QStringLiteral("tidy desktop"));
    EXPECT_EQ(companion->currentAgentTaskID(), store.tasks().first().id);
    EXPECT_EQ(companion->yorbAgentManager().missionText(), std::nullopt) << "the label is cleared at the end";
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
}

TEST_F(ReplyScenarioTest, ARememberedFactIsSavedAndReachesTheNextTurnsPrompt)
{
    const QString editor = QStringLiteral("org.gnome.TextEditor");
    // The front application's last field is the identifier that the app-bound fact is saved under.
    pressDesktop->front = FrontApplication{QStringLiteral("gnome-text-editor"), 4242, 77, editor};
    model.replies = {QStringLiteral("noted. [REMEMBER: likes green tea] [REMEMBER-APP: indents with tabs] "
                                    "[RESUME: drafting the launch post]"),
                     QStringLiteral("sure.")};
    // Goes through the keys and the transcript provider, unlike the tests that call
    // handleTranscript, so each turn begins with a press made while the editor is in front.
    const auto pushToTalk = [this](const QString& words) {
        keys(KeyModifierFlags::control | KeyModifierFlags::option);
        keys(0);
        provider->final(words);
        settle();
        runTurn();
    };

    pushToTalk(QStringLiteral("remember that I like green tea"));
    QFile file(folder.filePath(QStringLiteral("memory.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray saved = QJsonDocument::fromJson(file.readAll()).array();
    ASSERT_EQ(saved.size(), 2);
    // The fact tagged later in the reply stands first in the file, and the prompt below lists them
    // in that order too. Only the REMEMBER-APP fact carries an application; the plain one has no
    // such key at all.
    EXPECT_EQ(saved.at(0).toObject().value("text"), QStringLiteral("indents with tabs"));
    EXPECT_EQ(saved.at(0).toObject().value("appBundleID"), editor);
    EXPECT_EQ(saved.at(1).toObject().value("text"), QStringLiteral("likes green tea"));
    EXPECT_FALSE(saved.at(1).toObject().contains("appBundleID"));
    ASSERT_TRUE(toasts.state().current());
    EXPECT_EQ(toasts.state().current()->title, QStringLiteral("Saved to memory"));

    pushToTalk(QStringLiteral("what do you know about me?"));
    ASSERT_EQ(model.systemPrompts.size(), 2);
    // The first prompt was built before the reply that carried the facts, so it can't hold them
    // yet.
    EXPECT_FALSE(model.systemPrompts.first().contains(QStringLiteral("likes green tea")));
    const QString prompt = model.systemPrompts.last();
    EXPECT_TRUE(prompt.contains(YorbMemory::promptHeader
                                + QStringLiteral("- [today] indents with tabs\n- [today] likes green tea")))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(
        QStringLiteral("last time, just a moment ago you were in the middle of: drafting the launch post")));

    // The next run reads the facts from the file.
    const YorbMemory nextRun(folder.path(), clock, testLog.log);
    // Asked for another application, the block leaves out the fact bound to the editor and keeps
    // the general one.
    EXPECT_EQ(nextRun.promptBlock(QStringLiteral("org.mozilla.firefox")),
              YorbMemory::promptHeader + QStringLiteral("- [today] likes green tea"));
}
