/*
 * Turns raw modifier and key events into the two callbacks of a lone Alt hold. A fresh Alt press
 * arms a timer; an interruption cancels it, and its expiry confirms the hold and calls
 * onHoldBegin. Three flags describe the press: whether Alt is down, whether the press is spoilt
 * and whether the hold was confirmed. Release calls onHoldEnd only for a confirmed hold.
 */
#include "overlay/panels/YorbOptionHoldMonitor.h"

#include "platform/x11/KeyEventSource.h"
#include "platform/x11/KeyModifierFlags.h"

#include <QSet>

namespace kolvi {

namespace {

// The modifiers that decide whether Alt is alone; Caps Lock does not count.
constexpr quint64 consideredModifiers = KeyModifierFlags::shift | KeyModifierFlags::control | KeyModifierFlags::option
    | KeyModifierFlags::super | KeyModifierFlags::function;

} // namespace

YorbOptionHoldMonitor::YorbOptionHoldMonitor(std::unique_ptr<KeyEventSource> keySource, Clock& clock,
                                             std::function<void()> onHoldBegin, std::function<void()> onHoldEnd,
                                             std::chrono::milliseconds holdConfirmDelay, QObject* parent)
    : QObject(parent)
    , m_keySource(std::move(keySource))
    , m_clock(clock)
    , m_onHoldBegin(std::move(onHoldBegin))
    , m_onHoldEnd(std::move(onHoldEnd))
    , m_holdConfirmDelay(holdConfirmDelay)
{
    // Raw key events reach us whichever window has the keyboard, ours included: one source stands
    // for both the other applications' keys and our own.
    connect(m_keySource.get(), &KeyEventSource::flagsChanged, this, &YorbOptionHoldMonitor::handleFlagsChanged);
    connect(m_keySource.get(), &KeyEventSource::keyDown, this, [this] { handleKeyDown(); });
    m_keySource->start();
}

YorbOptionHoldMonitor::~YorbOptionHoldMonitor()
{
    // A hold still in progress ends here without onHoldEnd.
    cancelActivation();
    m_keySource->stop();
}

bool YorbOptionHoldMonitor::isMonitoring() const
{
    return m_keySource->isRunning();
}

QSet<quint32> YorbOptionHoldMonitor::interruptingKeysyms()
{
    return {KeyEventSource::everyKey};
}

void YorbOptionHoldMonitor::handleFlagsChanged(quint64 flags)
{
    const quint64 modifiers = flags & consideredModifiers;
    if (!(modifiers & KeyModifierFlags::option)) {
        // Changes of other modifiers also arrive while Alt is up; they are not a release.
        if (!m_optionIsDown)
            return;
        m_optionIsDown = false;
        cancelActivation();
        // Copied before the flag is cleared, so the monitor is already reset when the callback
        // runs.
        const bool wasActivated = m_holdActivated;
        m_holdActivated = false;
        if (wasActivated)
            m_onHoldEnd();
        return;
    }
    const bool optionAlone = modifiers == KeyModifierFlags::option;
    if (!m_optionIsDown) {
        m_optionIsDown = true;
        m_holdActivated = false;
        // Alt pressed while Shift is down is spoilt at once, and letting Shift go does not revive
        // it: only a new Alt press clears the flag.
        m_pressInvalidated = !optionAlone;
        scheduleActivation();
        return;
    }
    if (!optionAlone)
        invalidatePress();
}

void YorbOptionHoldMonitor::handleKeyDown()
{
    if (m_optionIsDown)
        invalidatePress();
}

void YorbOptionHoldMonitor::invalidatePress()
{
    if (m_holdActivated)
        return;
    m_pressInvalidated = true;
    cancelActivation();
}

void YorbOptionHoldMonitor::scheduleActivation()
{
    cancelActivation();
    m_activationWorkItem = m_clock.schedule(m_holdConfirmDelay, this, [this] {
        // Checked again at expiry, because a press that was spoilt from its first moment is
        // scheduled too.
        if (!m_optionIsDown || m_pressInvalidated || m_holdActivated)
            return;
        m_holdActivated = true;
        m_onHoldBegin();
    });
}

void YorbOptionHoldMonitor::cancelActivation()
{
    m_activationWorkItem.cancel();
}

} // namespace kolvi
