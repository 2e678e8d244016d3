#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>

namespace kolvi {

class KeyEventSource;

// Detects Alt held alone: once Alt has been down by itself for holdConfirmDelay, onHoldBegin runs;
// releasing Alt after that runs onHoldEnd. Another modifier or a key press before the hold is
// confirmed spoils that press (Alt+Tab never turns into a hold); after it, they are ignored.
class YorbOptionHoldMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultHoldConfirmDelay{200};

    // keySource is started here and stopped when the monitor goes away.
    YorbOptionHoldMonitor(std::unique_ptr<KeyEventSource> keySource, Clock& clock, std::function<void()> onHoldBegin,
                          std::function<void()> onHoldEnd,
                          std::chrono::milliseconds holdConfirmDelay = defaultHoldConfirmDelay,
                          QObject* parent = nullptr);
    ~YorbOptionHoldMonitor() override;

    // False when the session offers no way to watch the keyboard.
    bool isMonitoring() const;

    // The keys whose presses spoil a hold: every key that isn't a modifier (keypad, letters of any
    // layout, media keys included). Only that some key went down is used, never which.
    static QSet<quint32> interruptingKeysyms();

private:
    void handleFlagsChanged(quint64 flags);
    void handleKeyDown();
    void invalidatePress();
    void scheduleActivation();
    void cancelActivation();

    std::unique_ptr<KeyEventSource> m_keySource;
    Clock& m_clock;
    std::function<void()> m_onHoldBegin;
    std::function<void()> m_onHoldEnd;
    std::chrono::milliseconds m_holdConfirmDelay;
    bool m_optionIsDown = false;
    bool m_holdActivated = false;
    bool m_pressInvalidated = false;
    TimerHandle m_activationWorkItem;
};

} // namespace kolvi
