/*
 * Runs one talk chord from key events on the X display to the dictation engine, with the key
 * listener, hot key and engine real and the speech provider, audio capture and desktop reads
 * faked. Key events arrive through the event loop, so each stage is polled for up to five seconds
 * of real time, while the fake clock is never moved on. The companion is declared after the clock,
 * log, account and sound list it uses, so it is destroyed before them.
 */
#include "FakeCompanionParts.h"
#include "FakeRequestParts.h"
#include "app/CompanionComposition.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "companion/CompanionManager.h"
#include "core/AuthManager.h"
#include "core/YorbDebugLog.h"
#include "platform/x11/XGrabHotKey.h"
#include "platform/x11/XInputKeyListener.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "support/FakeClock.h"
#include "support/TestDesktop.h"
#include "support/fixtures/XTestKeyboard.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace kolvi;

// Ctrl+Alt held on the test display through XTest: the real key listener hands the press to the
// companion, which starts recording, and the release stops it.
TEST(KeyChordsOnDisplay, ACtrlAltHoldStartsTheRecordingAndItsReleaseStopsIt)
{
    KOLVI_REQUIRE(Display);
    test::ShellTestEnvironment environment;
    test::FakeClock clock;
    QTemporaryDir logFolder;
    YorbDebugLog log{logFolder.path(), clock};
    // A user signed in, whose access token the turns send.
    test::FakeBackendAuthClient client{QStringLiteral("user@example.com")};
    AuthManager auth{client, std::nullopt, clock};
    auto answers = std::make_shared<test::PermissionAnswers>();
    answers->accessibility = true;

    // The record made inside is owned by several of these parts, and the raw panel, log and
    // settings pointers lead into it, so those owners must stay when other parts are replaced.
    CompanionManager::Dependencies parts = test::fakeCompanionParts(answers, clock);
    // Takes the place of the monitor with the fake key source, which would never see the display's
    // keys.
    parts.shortcutMonitor =
        std::make_unique<GlobalPushToTalkShortcutMonitor>(GlobalPushToTalkShortcutMonitor::Dependencies{
            std::make_unique<XInputKeyListener>(QSet<quint32>{PoclaPushToTalkShortcut::textInputKeysym}),
            std::make_unique<XGrabHotKey>(), &clock, &log, [](const QString&) {}});
    auto provider = std::make_unique<test::FakeProvider>();
    // Ownership moves to the dictation manager below; this pointer is good only while the manager
    // keeps the provider.
    test::FakeProvider* speech = provider.get();
    parts.dictationManager = std::make_unique<PoclaDictationManager>(PoclaDictationManager::Dependencies{
        std::move(provider), std::make_unique<test::FakeCapture>(), std::make_unique<test::FakePermissions>(), &clock});
    parts.pressContext = std::make_unique<test::FakePressContext>(std::make_shared<test::PressDesktop>());
    QStringList sounds;
    // Holds a reference to sounds, which therefore has to outlive the companion.
    parts.turn.playChordSound = [&sounds](KeyChordHandler::Sound sound, std::chrono::milliseconds) {
        sounds << (sound == KeyChordHandler::Sound::press ? QStringLiteral("press") : QStringLiteral("release"));
    };
    const std::unique_ptr<CompanionManager> built = CompanionComposition::build(auth, std::move(parts));
    CompanionManager& companion = *built;
    companion.start();
    PoclaDictationManager& engine = companion.poclaDictationManager();
    // The permission comes from the probe's answer, so the keys wait until the companion has taken
    // it in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return companion.hasAccessibilityPermission(); }, 5000));

    test::XTestKeyboard keyboard;
    keyboard.press(XK_Control_L);
    keyboard.press(XK_Alt_L);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.isRecordingFromKeyboardShortcut(); }, 5000));
    // Two keys went down but one chord was completed, hence a single sound.
    EXPECT_EQ(sounds, QStringList({"press"}));

    keyboard.release(XK_Alt_L);
    keyboard.release(XK_Control_L);
    // The session pointer is checked first, as the provider may not have one yet when the polling
    // starts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return speech->session && speech->session->finalRequests == 1; }, 5000));
    // The test never delivers a final text, so the engine is still waiting for it here.
    EXPECT_TRUE(engine.isFinalizingTranscript());
    EXPECT_EQ(sounds, QStringList({"press", "release"}));
    companion.stop();
}
