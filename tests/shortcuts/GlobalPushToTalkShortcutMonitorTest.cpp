/*
 * Checks the rules of the talk, dictation and text input chords, first on the bare transition
 * functions and then through the whole monitor with fake key sources. The fixture gives the fakes
 * to the monitor but keeps pointers to them, so a test emits flags or keys and reads the resulting
 * signals as short words in `published`, next to the console lines and the log file. The debounce
 * runs on the fake clock, which a test advances by hand, so the gaps between presses are exact.
 */
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "core/YorbDebugLog.h"
#include "platform/x11/KeyModifierFlags.h"
#include "shortcuts/FakeShortcutSources.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

using namespace kolvi;
using namespace std::chrono_literals;
using Transition = PoclaPushToTalkShortcut::ShortcutTransition;

namespace {

// Short names for the modifier bits, so that the cases below read as chords; a set of held
// modifiers is the OR of them.
constexpr quint64 caps = KeyModifierFlags::capsLock;
constexpr quint64 shift = KeyModifierFlags::shift;
constexpr quint64 ctrl = KeyModifierFlags::control;
constexpr quint64 alt = KeyModifierFlags::option;
constexpr quint64 super = KeyModifierFlags::super;
constexpr quint64 fn = KeyModifierFlags::function;
constexpr quint32 keyT = PoclaPushToTalkShortcut::textInputKeysym;

struct MonitorFixture : ::testing::Test {
    QTemporaryDir logFolder;
    test::FakeClock clock;
    // Built from the folder and the clock, so it has to be declared after both.
    YorbDebugLog log{logFolder.path(), clock};
    // Not owned: the sources themselves go to the monitor through its dependencies, and a test may
    // use these pointers only while the monitor keeps them.
    test::FakeKeySource* keys = nullptr;
    test::FakeHotKey* hotKey = nullptr;
    QStringList console;
    QStringList published;
    // Declared last and so destroyed first, while the clock, the log and the lists that its
    // dependencies and the connected lambdas use still exist.
    std::unique_ptr<GlobalPushToTalkShortcutMonitor> monitor;

    void SetUp() override
    {
        auto keySource = std::make_unique<test::FakeKeySource>();
        auto hotKeySource = std::make_unique<test::FakeHotKey>();
        // The addresses are taken here because the moves below leave both unique_ptrs empty.
        keys = keySource.get();
        hotKey = hotKeySource.get();
        monitor = std::make_unique<GlobalPushToTalkShortcutMonitor>(
            GlobalPushToTalkShortcutMonitor::Dependencies{std::move(keySource), std::move(hotKeySource), &clock, &log,
                                                          [this](const QString& line) { console << line; }});
        QObject::connect(
            monitor.get(), &GlobalPushToTalkShortcutMonitor::shortcutTransitionPublisher, [this](Transition t) {
                // Whatever isn't `pressed` is written as a minus, so a published `none` would show
                // up as an extra word and fail the comparison.
                published << (t == Transition::pressed ? QStringLiteral("talk+") : QStringLiteral("talk-"));
            });
        QObject::connect(monitor.get(), &GlobalPushToTalkShortcutMonitor::dictationShortcutTransitionPublisher,
                         [this](Transition t) {
                             published << (t == Transition::pressed ? QStringLiteral("dict+")
                                                                    : QStringLiteral("dict-"));
                         });
        QObject::connect(monitor.get(), &GlobalPushToTalkShortcutMonitor::textInputShortcutPublisher,
                         [this] { published << QStringLiteral("text"); });
    }

    QString logText()
    {
        // Lines the log still holds back would be missing from the file, so it is flushed before
        // the read.
        log.flush();
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

// Replays each list of flags and keeps the pressed states itself, feeding every transition back
// into the next call. The cases show that a chord holds only while the modifiers, caps lock aside,
// are exactly its own: with Ctrl+Alt held, adding Shift, Super or fn counts as a release.
TEST(ChordRules, ModifierSequencesGiveOneTransitionPerChordChange)
{
    struct Case {
        const char* name;
        std::vector<quint64> flags;
        QStringList expected;
    };
    const QStringList none;
    const Case cases[] = {
        {"ctrl then alt presses at alt, releasing alt releases", {ctrl, ctrl | alt, ctrl}, {"talk+", "talk-"}},
        {"releasing ctrl first also releases", {alt, ctrl | alt, alt, 0}, {"talk+", "talk-"}},
        {"caps lock is ignored", {caps | ctrl, caps | ctrl | alt, caps}, {"talk+", "talk-"}},
        {"the same flags twice change nothing", {ctrl | alt, ctrl | alt, ctrl | alt}, {"talk+"}},
        {"fn breaks the chord", {ctrl | alt, ctrl | alt | fn}, {"talk+", "talk-"}},
        {"super breaks the chord", {ctrl | alt, ctrl | alt | super}, {"talk+", "talk-"}},
        {"ctrl+alt+super never forms it", {ctrl | super, ctrl | alt | super}, none},
        {"adding shift releases talk without dictation; lifting alt presses dictation",
         {ctrl, ctrl | alt, ctrl | alt | shift, ctrl | shift, 0},
         {"talk+", "talk-", "dict+", "dict-"}},
        {"adding alt to dictation releases it; talk only once shift is up",
         {ctrl | shift, ctrl | shift | alt, ctrl | alt, 0},
         {"dict+", "dict-", "talk+", "talk-"}},
        {"dictation with caps lock", {shift, ctrl | shift | caps, ctrl | caps}, {"dict+", "dict-"}},
        {"ctrl+shift+super is no dictation", {ctrl | shift | super}, none},
    };
    for (const Case& c : cases) {
        bool talk = false;
        bool dictation = false;
        QStringList got;
        for (quint64 flags : c.flags) {
            const Transition t = PoclaPushToTalkShortcut::pushToTalkTransition(flags, talk);
            if (t != Transition::none) {
                // The state changes only on a real transition, so the same flags twice give `none`
                // the second time and add no word.
                talk = t == Transition::pressed;
                got << (talk ? QStringLiteral("talk+") : QStringLiteral("talk-"));
            }
            // Both chords are asked about the same flags, since a single change can concern either
            // of them; talk comes first, which fixes the order of the words.
            const Transition d = PoclaPushToTalkShortcut::dictationTransition(flags, dictation);
            if (d != Transition::none) {
                dictation = d == Transition::pressed;
                got << (dictation ? QStringLiteral("dict+") : QStringLiteral("dict-"));
            }
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(MonitorFixture, PublishesChordChangesFromTheKeySource)
{
    monitor->startMonitoring();
    QSignalSpy pressedChanges(monitor.get(), &GlobalPushToTalkShortcutMonitor::isShortcutCurrentlyPressedChanged);
    // The zero is written as quint64 because a braced list in a range-for needs one element type.
    for (quint64 flags : {ctrl, ctrl | alt, ctrl | alt | shift, ctrl | shift, quint64(0)})
        keys->flags(flags);
    EXPECT_EQ(published, (QStringList{"talk+", "talk-", "dict+", "dict-"}));
    // Talk going down and up makes the two changes; the dictation chord that follows adds none to
    // this signal.
    EXPECT_EQ(pressedChanges.count(), 2);
    EXPECT_TRUE(console.contains(QStringLiteral("🎹 Shortcut: PRESSED (XInput raw keys)")));
    EXPECT_TRUE(console.contains(QStringLiteral("🎹 Dictation shortcut: RELEASED (XInput raw keys)")));
    // The line shows the state before the change is applied: Ctrl+Alt has just arrived, yet
    // wasPressed is still false.
    EXPECT_TRUE(console.contains(QStringLiteral("🎹 Modifiers changed — flags: [Ctrl, Alt], wasPressed: false")));
}

TEST_F(MonitorFixture, TextInputChordFiresOncePerPressWithDebounce)
{
    monitor->startMonitoring();
    keys->key(keyT, super | ctrl);
    hotKey->press(); // the same press through the grab
    keys->key(keyT, super | ctrl, true); // auto-repeat
    // Lets any queued delivery of the grab's press happen, so that a second "text" would be seen
    // by the check below.
    QCoreApplication::processEvents();
    EXPECT_EQ(published, QStringList{"text"});

    // Other modifier sets and other keys are no chord.
    keys->key(keyT, super | ctrl | shift);
    keys->key(keyT, super | ctrl | alt);
    keys->key(keyT, ctrl);
    keys->key(0x79, super | ctrl);
    // The wrong chords above came at the same instant as the accepted press, so the debounce alone
    // could have silenced them. After 1000 ms only the modifiers can be the reason for a refusal.
    clock.advance(1000ms);
    keys->key(keyT, super | ctrl | alt);
    EXPECT_EQ(published, QStringList{"text"});

    // Caps lock and fn are ignored: this press counts. A dropped press keeps the stored time, so the
    // press 0.5 s after the accepted one fires even though it is 0.2 s after the dropped one.
    published.clear();
    // fn breaks the talk chord but not this one.
    keys->key(keyT, super | ctrl | caps | fn);
    clock.advance(300ms);
    keys->key(keyT, super | ctrl);
    EXPECT_EQ(published, QStringList{"text"});
    // The gap to the accepted press is now 300 + 200 = 500 ms, and a press at exactly that
    // distance already counts.
    clock.advance(200ms);
    hotKey->press();
    QCoreApplication::processEvents();
    EXPECT_EQ(published, (QStringList{"text", "text"}));
    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral("[info] text input chord TRIGGERED (XInput raw keys)")));
    EXPECT_TRUE(text.contains(QStringLiteral("[info] text input chord TRIGGERED (X key grab)")));
}

TEST_F(MonitorFixture, StoppingWhileHeldPublishesNoReleaseAndStartsAfresh)
{
    monitor->startMonitoring();
    keys->flags(ctrl | alt);
    keys->flags(ctrl | shift);
    keys->flags(ctrl | alt);
    monitor->stopMonitoring();
    EXPECT_FALSE(monitor->isShortcutCurrentlyPressed());
    EXPECT_FALSE(monitor->isDictationShortcutCurrentlyPressed());
    EXPECT_FALSE(keys->running);
    EXPECT_FALSE(hotKey->registered);
    // Going straight from Ctrl+Shift to Ctrl+Alt changes both chords at once, and talk is
    // published before dictation, hence "talk+" ahead of "dict-". Talk was still held at the stop,
    // and no "talk-" follows for it.
    EXPECT_EQ(published, (QStringList{"talk+", "talk-", "dict+", "talk+", "dict-"}));

    published.clear();
    monitor->startMonitoring();
    keys->flags(ctrl);
    keys->flags(ctrl | alt);
    // Had the held state survived the stop, Ctrl alone would have counted as a release and put a
    // "talk-" in front.
    EXPECT_EQ(published, QStringList{"talk+"});
}

TEST_F(MonitorFixture, StartWithoutKeySourceKeepsHotKeyAndRetriesLater)
{
    keys->available = false;
    // Any nonzero status makes the fake refuse the registration, so at the first start both the
    // grab and the raw keys fail.
    hotKey->status = 10;
    monitor->startMonitoring();
    EXPECT_EQ(
        console,
        (QStringList{"🎹 Text input key grab: register=10 handler=0", "🎹 Text input key watchers installed",
                     "🎹 Starting the XInput raw key listener...",
                     "⚠️ Global push-to-talk: couldn't start the XInput raw key listener — no X display, or no "
                     "XInput 2 on it?"}));
    console.clear();
    keys->available = true;
    hotKey->status = 0;
    monitor->startMonitoring();
    monitor->startMonitoring(); // installed already: nothing more
    EXPECT_EQ(console,
              (QStringList{"🎹 Text input key grab: register=0 handler=0", "🎹 Starting the XInput raw key listener...",
                           "🎹 XInput raw key listener started",
                           "🎹 Watching the modifier keys of other applications (XInput raw keys)"}));
    // Three starts make two registrations: the first failed, the second succeeded, and the third
    // found the key registered.
    EXPECT_EQ(hotKey->registrations, 2);
    const QString text = logText();
    EXPECT_TRUE(
        text.contains(QStringLiteral("[info] text input key grab Super+Ctrl+T register=10 handler=0 (0 = ok)")));
    // The chord is armed by the first start even though both sources failed, and the later starts
    // don't log it again.
    EXPECT_EQ(text.count(QStringLiteral(
                  "text input chord armed: Super+Ctrl+T (raw keys + key grab + application key events)")),
              1);
}

TEST_F(MonitorFixture, OwnKeyPressesFireAndLogOnlyTheChordKey)
{
    monitor->startMonitoring();
    QWindow window;
    auto send = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        // 28 and 0x74 are the event's native scan code and native virtual key; the first comes
        // back in the log as key=28.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, 28, 0x74, 0, QString(), autoRepeat);
        // sendEvent() delivers before it returns, event filters included, so the checks need no
        // event loop.
        QCoreApplication::sendEvent(&window, &event);
    };
    send(Qt::Key_A, Qt::ControlModifier);
    // The right chord, with Qt's Meta standing for Super, but as an auto-repeat: it must neither
    // fire nor be logged.
    send(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier, true);
    EXPECT_TRUE(published.isEmpty());
    send(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(published, QStringList{"text"});

    monitor->stopMonitoring();
    // Moves past the debounce time, so the silence that follows can only come from the stop.
    clock.advance(1s);
    send(Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(published, QStringList{"text"}); // the local monitor is gone

    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "[info] key press seen (application key event) key=28 super=true ctrl=true shift=false alt=false caps=false")));
    EXPECT_TRUE(text.contains(QStringLiteral("text input chord TRIGGERED (application key event)")));
    EXPECT_EQ(text.count(QStringLiteral("key press seen")), 1); // neither Ctrl+A nor the repeat is named
}
