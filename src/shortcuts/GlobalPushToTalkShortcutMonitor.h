#pragma once

#include "platform/Clock.h"
#include "platform/Console.h"
#include "shortcuts/PoclaPushToTalkShortcut.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class QKeyEvent;

namespace kolvi {

class HotKeySource;
class KeyEventSource;
class YorbDebugLog;

// Watches the keyboard session-wide and reports the push-to-talk chord (Ctrl+Alt), the dictation
// chord (Ctrl+Shift) as pressed/released transitions and the text-input chord (Super+Ctrl+T) as one
// firing per press. It only observes, except for the text-input hot key, which the display server
// hands to this program instead of the focused application.
//
// Three sources agree through the shared pressed flags and the debounce, so one physical chord
// yields one transition: the raw key listener (modifier changes and T presses of every
// application), the hot-key grab and this program's own key events.
class GlobalPushToTalkShortcutMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isShortcutCurrentlyPressed READ isShortcutCurrentlyPressed NOTIFY isShortcutCurrentlyPressedChanged)
public:
    struct Dependencies {
        std::unique_ptr<KeyEventSource> keySource;
        std::unique_ptr<HotKeySource> hotKey;
        Clock* clock = nullptr; // required
        YorbDebugLog* log = nullptr; // none: the chords write no log lines
        Console::Sink console;
    };

    // The X11 sources, the system clock, the shared diagnostic log and standard output.
    explicit GlobalPushToTalkShortcutMonitor(QObject* parent = nullptr);
    explicit GlobalPushToTalkShortcutMonitor(Dependencies dependencies, QObject* parent = nullptr);
    ~GlobalPushToTalkShortcutMonitor() override;

    // Installs whatever is not installed yet; safe to call again (the companion calls it at every
    // permission check that finds accessibility available).
    void startMonitoring();
    // Clears both pressed flags without publishing a release and removes every source.
    void stopMonitoring();

    bool isShortcutCurrentlyPressed() const { return m_isShortcutCurrentlyPressed; }
    bool isDictationShortcutCurrentlyPressed() const { return m_isDictationShortcutCurrentlyPressed; }

signals:
    // The three subjects; sent synchronously on the main thread.
    void shortcutTransitionPublisher(kolvi::PoclaPushToTalkShortcut::ShortcutTransition transition);
    void dictationShortcutTransitionPublisher(kolvi::PoclaPushToTalkShortcut::ShortcutTransition transition);
    void textInputShortcutPublisher();

    void isShortcutCurrentlyPressedChanged(bool pressed);

protected:
    // The local key-down monitor: this program's own key presses.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void logInfo(const QString& line) const;
    using Transition = PoclaPushToTalkShortcut::ShortcutTransition;

    void installTextInputHotKey();
    void installTextInputKeyMonitors();
    void handleFlagsChangedEvent(quint64 flags);
    void handleKeyDownEvent(quint32 keysym, quint64 flags, bool isAutoRepeat);
    void handleTextInputKeyDown(const QKeyEvent& event, const QString& source);
    void applyDictationTransition(Transition transition, const QString& source);
    void fireTextInputChord(const QString& source);
    void setShortcutCurrentlyPressed(bool pressed);

    std::unique_ptr<KeyEventSource> m_keySource;
    std::unique_ptr<HotKeySource> m_hotKey;
    Clock& m_clock;
    YorbDebugLog* m_log; // none: no log lines
    Console::Sink m_console;

    // Monotonic time of the last accepted text-input chord; none = the distant past.
    std::optional<std::chrono::milliseconds> m_lastTextInputChordFireTime;
    bool m_textInputLocalKeyMonitor = false;
    bool m_isShortcutCurrentlyPressed = false;
    bool m_isDictationShortcutCurrentlyPressed = false;
};

} // namespace kolvi
