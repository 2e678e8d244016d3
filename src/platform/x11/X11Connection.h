#pragma once

#include <QObject>

#include <functional>
#include <memory>

struct _XDisplay;
union _XEvent;
class QSocketNotifier;

namespace kolvi {

// One Xlib connection of our own to the session's display, with its events handed to a callback on
// the main thread. Each input layer keeps its own connection so a grab on one never hides events
// from another.
class X11Connection : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(_XEvent&)>;

    // Opens $DISPLAY; isOpen() tells whether that worked.
    explicit X11Connection(EventHandler onEvent = {}, QObject* parent = nullptr);
    ~X11Connection() override;

    // A connection to a display that has the XTest extension, or none.
    static std::unique_ptr<X11Connection> openWithXTest();

    bool isOpen() const { return m_display != nullptr; }
    _XDisplay* display() const { return m_display; }
    unsigned long rootWindow() const;

    // Runs requests, waits for the server to handle them and returns the first X error code they
    // caused (0 when none), instead of letting Xlib's default handler end the program.
    int trapErrors(const std::function<void()>& requests);

    // Hands every event already read from the server to the handler.
    void dispatchPending();
    // No event reaches the handler from now on, not even the rest of a dispatch under way (so the
    // handler's owner may let go of the connection from inside it); the display stays open.
    void stopDelivering() { m_isDelivering = false; }

private:
    _XDisplay* m_display = nullptr;
    EventHandler m_onEvent;
    bool m_isDelivering = true;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace kolvi
