/*
 * Turns key events into push-to-talk and dictation transitions and text-input firings, sent as
 * signals. Modifier changes come from the raw key listener alone; each is compared with the two
 * stored pressed flags, and a transition goes out only when a chord's state differs. The
 * text-input chord can arrive through the listener, the key grab or the application's event
 * filter, and all three paths end in fireTextInputChord, where one shared timestamp lets the first
 * through and drops those close behind it. startMonitoring adds the sources that are absent, and
 * stopMonitoring removes them and clears the pressed flags but keeps the timestamp.
 */
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"

#include "core/YorbDebugLog.h"
#include "platform/LogText.h"
#include "platform/x11/HotKeySource.h"
#include "platform/x11/KeyEventSource.h"
#include "platform/x11/KeyModifierFlags.h"
#include "platform/x11/XGrabHotKey.h"
#include "platform/x11/XInputKeyListener.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kolvi {

namespace {

const QString tapSource = QStringLiteral("XInput raw keys");
const QString localSource = QStringLiteral("application key event");
const QString hotKeySource = QStringLiteral("X key grab");
// X's Lock modifier bit in a key event's native state.
constexpr quint32 xLockMask = 0x2;

// Puts Qt's modifiers into the KeyModifierFlags bits that the chord rules test, so a key event of
// our own is judged like a raw one. Caps lock has no Qt modifier and is read from the native state
// instead.
quint64 flagsOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= KeyModifierFlags::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= KeyModifierFlags::control;
    if (modifiers & Qt::AltModifier)
        flags |= KeyModifierFlags::option;
    if (modifiers & Qt::MetaModifier)
        flags |= KeyModifierFlags::super;
    if (event.nativeModifiers() & xLockMask)
        flags |= KeyModifierFlags::capsLock;
    return flags;
}

// Leaves console empty, which makes the constructor fall back to Console::print. The clock and the
// log are shared objects that the monitor only points to.
GlobalPushToTalkShortcutMonitor::Dependencies x11Dependencies()
{
    GlobalPushToTalkShortcutMonitor::Dependencies dependencies;
    dependencies.keySource =
        std::make_unique<XInputKeyListener>(QSet<quint32>{PoclaPushToTalkShortcut::textInputKeysym});
    dependencies.hotKey = std::make_unique<XGrabHotKey>();
    dependencies.clock = &Clock::system();
    dependencies.log = &YorbDebugLog::shared();
    return dependencies;
}

} // namespace

GlobalPushToTalkShortcutMonitor::GlobalPushToTalkShortcutMonitor(QObject* parent)
    : GlobalPushToTalkShortcutMonitor(x11Dependencies(), parent)
{
}

// The clock is dereferenced unchecked, so it must not be null and must outlive the monitor; the
// log may be null.
GlobalPushToTalkShortcutMonitor::GlobalPushToTalkShortcutMonitor(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_keySource(std::move(dependencies.keySource))
    , m_hotKey(std::move(dependencies.hotKey))
    , m_clock(*dependencies.clock)
    , m_log(dependencies.log)
    , m_console(dependencies.console ? std::move(dependencies.console) : Console::Sink(Console::print))
{
    // Connected once for the monitor's whole life: stopping and starting the sources leaves these
    // connections in place, so startMonitoring must not connect again.
    connect(m_keySource.get(), &KeyEventSource::flagsChanged, this,
            &GlobalPushToTalkShortcutMonitor::handleFlagsChangedEvent);
    connect(m_keySource.get(), &KeyEventSource::keyDown, this,
            [this](quint32 keysym, quint32, quint64 flags, bool isAutoRepeat) {
                handleKeyDownEvent(keysym, flags, isAutoRepeat);
            });
    // The hot key's work runs from the event loop, after the grab's event dispatch has returned.
    connect(
        m_hotKey.get(), &HotKeySource::hotKeyPressed, this, [this] { fireTextInputChord(hotKeySource); },
        Qt::QueuedConnection);
}

void GlobalPushToTalkShortcutMonitor::logInfo(const QString& line) const
{
    if (m_log)
        m_log->log(YorbDebugLog::Category::info, line);
}

// Runs while the members still exist. If push-to-talk is held, it still emits
// isShortcutCurrentlyPressedChanged(false), so listeners can be called during destruction.
GlobalPushToTalkShortcutMonitor::~GlobalPushToTalkShortcutMonitor()
{
    stopMonitoring();
}

void GlobalPushToTalkShortcutMonitor::startMonitoring()
{
    // These two come before the isRunning check, so that a grab or filter that is absent is tried
    // again even while the listener already runs.
    installTextInputHotKey();
    installTextInputKeyMonitors();
    if (m_keySource->isRunning())
        return;
    m_console(QStringLiteral("🎹 Starting the XInput raw key listener..."));
    if (!m_keySource->start()) {
        m_console(
            QStringLiteral("⚠️ Global push-to-talk: couldn't start the XInput raw key listener — no X display, "
                           "or no XInput 2 on it?"));
        // The grab and the event filter stay as they are, so the text-input chord can still fire.
        // Push-to-talk and dictation can't, since their transitions come only from the listener.
        return;
    }
    m_console(QStringLiteral("🎹 XInput raw key listener started"));
    // The raw key listener is also what watches other applications' modifier changes.
    m_console(QStringLiteral("🎹 Watching the modifier keys of other applications (XInput raw keys)"));
}

void GlobalPushToTalkShortcutMonitor::stopMonitoring()
{
    // Goes through the setter so that the property's change signal is sent; the dictation flag has
    // no such signal and is cleared directly.
    setShortcutCurrentlyPressed(false);
    m_isDictationShortcutCurrentlyPressed = false;
    m_hotKey->unregisterHotKey();
    // The application object may already be gone when the destructor calls this, and its event
    // filters with it.
    if (m_textInputLocalKeyMonitor && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_textInputLocalKeyMonitor = false;
    m_keySource->stop();
}

void GlobalPushToTalkShortcutMonitor::installTextInputHotKey()
{
    if (m_hotKey->isRegistered())
        return;
    // Asks for the exact chord that isTextInputChord accepts; the two must be changed together,
    // along with the log texts that name it.
    const HotKeySource::Registration status = m_hotKey->registerHotKey(
        PoclaPushToTalkShortcut::textInputKeysym, KeyModifierFlags::super | KeyModifierFlags::control);
    logInfo(QStringLiteral("text input key grab Super+Ctrl+T register=%1 handler=%2 (0 = ok)")
                .arg(status.registerStatus)
                .arg(status.handlerStatus));
    m_console(QStringLiteral("🎹 Text input key grab: register=%1 handler=%2")
                  .arg(status.registerStatus)
                  .arg(status.handlerStatus));
}

void GlobalPushToTalkShortcutMonitor::installTextInputKeyMonitors()
{
    // Without an application object the flag stays false, so a later startMonitoring tries again.
    if (m_textInputLocalKeyMonitor || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_textInputLocalKeyMonitor = true;
    logInfo(QStringLiteral("text input chord armed: Super+Ctrl+T (raw keys + key grab + application key events)"));
    m_console(QStringLiteral("🎹 Text input key watchers installed"));
}

// Feeds one set of modifiers to both chords. Going straight from Ctrl+Alt to Ctrl+Shift sends the
// push-to-talk release first and then the dictation press. As each chord needs an exact match,
// both can't be held at once.
void GlobalPushToTalkShortcutMonitor::handleFlagsChangedEvent(quint64 flags)
{
    const bool wasPressed = m_isShortcutCurrentlyPressed;
    m_console(QStringLiteral("🎹 Modifiers changed — flags: ")
              + KeyModifierFlags::describe(flags & KeyModifierFlags::deviceIndependentMask)
              + QStringLiteral(", wasPressed: ") + LogText::flag(wasPressed));
    const Transition transition = PoclaPushToTalkShortcut::pushToTalkTransition(flags, wasPressed);
    if (transition == Transition::pressed) {
        // The flag changes before the transition is emitted, so a slot that reads
        // isShortcutCurrentlyPressed sees the new state.
        setShortcutCurrentlyPressed(true);
        m_console(QStringLiteral("🎹 Shortcut: PRESSED (%1)").arg(tapSource));
        emit shortcutTransitionPublisher(Transition::pressed);
    } else if (transition == Transition::released) {
        setShortcutCurrentlyPressed(false);
        m_console(QStringLiteral("🎹 Shortcut: RELEASED (%1)").arg(tapSource));
        emit shortcutTransitionPublisher(Transition::released);
    }
    applyDictationTransition(PoclaPushToTalkShortcut::dictationTransition(flags, m_isDictationShortcutCurrentlyPressed),
                             tapSource);
}

void GlobalPushToTalkShortcutMonitor::handleKeyDownEvent(quint32 keysym, quint64 flags, bool isAutoRepeat)
{
    // Plain typing of the chord's key is never logged; a chord the program ignores is.
    if (flags & (KeyModifierFlags::super | KeyModifierFlags::control))
        logInfo(QStringLiteral("key press seen (%1) flags=%2 repeat=%3")
                    .arg(tapSource, KeyModifierFlags::describe(flags), LogText::flag(isAutoRepeat)));
    // Repeats are left out because a held chord would otherwise fire again each time the debounce
    // ran out.
    if (!isAutoRepeat && PoclaPushToTalkShortcut::isTextInputChord(keysym, flags))
        fireTextInputChord(tapSource);
}

bool GlobalPushToTalkShortcutMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A key event reaches the window first and is then sent on to its widgets: look once, at the window.
    if (event->type() == QEvent::KeyPress && watched->isWindowType())
        handleTextInputKeyDown(*static_cast<QKeyEvent*>(event), localSource);
    // The event is never consumed, so the focused widget still gets the key.
    return false;
}

void GlobalPushToTalkShortcutMonitor::handleTextInputKeyDown(const QKeyEvent& event, const QString& source)
{
    if (event.isAutoRepeat())
        return;
    const quint64 flags = flagsOf(event);
    // Qt reports Key_T for both "t" and "T", so shift and caps lock don't matter here; the
    // modifiers are judged by the chord rule. Any other key becomes 0, which can't equal the
    // chord's keysym.
    const quint32 keysym = event.key() == Qt::Key_T ? PoclaPushToTalkShortcut::textInputKeysym : 0;
    // Only the chord's own key is ever named in the log, never other typed keys.
    if ((flags & (KeyModifierFlags::super | KeyModifierFlags::control)) && keysym != 0) {
        logInfo(
            QStringLiteral("key press seen (%1) key=%2 super=%3 ctrl=%4 shift=%5 alt=%6 caps=%7")
                .arg(source)
                .arg(event.nativeScanCode())
                .arg(LogText::flag(flags & KeyModifierFlags::super), LogText::flag(flags & KeyModifierFlags::control),
                     LogText::flag(flags & KeyModifierFlags::shift), LogText::flag(flags & KeyModifierFlags::option),
                     LogText::flag(flags & KeyModifierFlags::capsLock)));
    }
    if (PoclaPushToTalkShortcut::isTextInputChord(keysym, flags))
        fireTextInputChord(source);
}

// Stores the new state before emitting, as push-to-talk does. A none transition leaves the flag
// alone and prints nothing.
void GlobalPushToTalkShortcutMonitor::applyDictationTransition(Transition transition, const QString& source)
{
    if (transition == Transition::none)
        return;
    const bool pressed = transition == Transition::pressed;
    m_isDictationShortcutCurrentlyPressed = pressed;
    m_console(QStringLiteral("🎹 Dictation shortcut: %1 (%2)")
                  .arg(pressed ? QStringLiteral("PRESSED") : QStringLiteral("RELEASED"), source));
    emit dictationShortcutTransitionPublisher(transition);
}

void GlobalPushToTalkShortcutMonitor::fireTextInputChord(const QString& source)
{
    const std::chrono::milliseconds now = m_clock.monotonic();
    // The first chord passes because no time is stored yet. After one accepted at 1000 ms, another
    // at 1400 ms is dropped (400 <= 400) and one at 1401 ms fires. A dropped chord doesn't move
    // the stored time, so the wait is counted from the last accepted one.
    if (m_lastTextInputChordFireTime
        && now - *m_lastTextInputChordFireTime <= PoclaPushToTalkShortcut::textInputDebounce) {
        logInfo(QStringLiteral("text input chord debounced (%1)").arg(source));
        return;
    }
    // Stored before the signal goes out: if a slot runs an event loop, the same press arriving
    // from another source is already debounced.
    m_lastTextInputChordFireTime = now;
    logInfo(QStringLiteral("text input chord TRIGGERED (%1)").arg(source));
    m_console(QStringLiteral("🎹 Text input shortcut: TRIGGERED (%1)").arg(source));
    emit textInputShortcutPublisher();
}

void GlobalPushToTalkShortcutMonitor::setShortcutCurrentlyPressed(bool pressed)
{
    // An unchanged value sends nothing, so stopping twice announces the release at most once.
    if (m_isShortcutCurrentlyPressed == pressed)
        return;
    m_isShortcutCurrentlyPressed = pressed;
    emit isShortcutCurrentlyPressedChanged(pressed);
}

} // namespace kolvi
