/*
 * Replaces the two X11 key sources with ones that a test controls directly: it sets whether
 * starting or registering succeeds and emits key events by plain calls, with no display.
 */
#pragma once

#include "platform/x11/HotKeySource.h"
#include "platform/x11/KeyEventSource.h"

namespace kolvi::test {

// A key source the test drives by hand; start() succeeds only while `available` is true.
class FakeKeySource : public KeyEventSource {
    Q_OBJECT
public:
    bool available = true;
    bool running = false;

    bool start() override { return running = available; }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }

    void flags(quint64 value) { emit flagsChanged(value); }
    void key(quint32 keysym, quint64 flags, bool isAutoRepeat = false)
    {
        // The second argument is 28 for every key, so only the keysym and the flags tell keys
        // apart.
        emit keyDown(keysym, 28, flags, isAutoRepeat);
    }
};

class FakeHotKey : public HotKeySource {
    Q_OBJECT
public:
    int status = 0;
    bool registered = false;
    int registrations = 0;

    Registration registerHotKey(quint32, quint64) override
    {
        ++registrations;
        // Status 0 means success; any other value leaves the key unregistered, though the attempt
        // is still counted.
        registered = status == 0;
        return {status, 0};
    }
    void unregisterHotKey() override { registered = false; }
    bool isRegistered() const override { return registered; }

    void press() { emit hotKeyPressed(); }
};

} // namespace kolvi::test
