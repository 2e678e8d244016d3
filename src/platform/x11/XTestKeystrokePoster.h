#pragma once

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/x11/KeystrokePoster.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace kolvi {

class X11Connection;

// Posts key presses through the XTest extension. A synthetic press is merged with whatever modifiers
// the user still holds, so while the user holds a modifier that the keystroke does not ask for
// (Alt of a just-released chord, say) the keystroke waits until it is up, checking every
// pollInterval; after maxWait it is dropped with a console line rather than posted as another
// combination.
class XTestKeystrokePoster : public QObject, public KeystrokePoster {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{25};
    static constexpr std::chrono::milliseconds maxWait{3000};

    explicit XTestKeystrokePoster(Clock& clock, Console::Sink console = Console::print, QObject* parent = nullptr);
    ~XTestKeystrokePoster() override;

    void postKeystroke(unsigned long keysym, unsigned long long modifiers) override;

    // True when a keystroke is waiting for the user to let go of modifiers.
    bool isWaiting() const { return m_pending != nullptr; }

private:
    struct Pending;
    bool ensureConnection();
    quint64 heldModifierFlags() const;
    void tryPending();
    void send(const Pending& keystroke);

    Clock& m_clock;
    Console::Sink m_console;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<Pending> m_pending;
    TimerHandle m_poll;
};

} // namespace kolvi
