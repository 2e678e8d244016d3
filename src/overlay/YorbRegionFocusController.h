#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kolvi {

class CompanionOverlayState;
class KeyEventSource;
class YorbOptionHoldMonitor;

// The region-focus gesture: hold Alt alone and circle part of the screen, so the next question
// concerns only that region. Created at the end of launch and kept for the whole run; it watches
// the keyboard only between start() and stop() (while the companion runs).
class YorbRegionFocusController : public QObject {
    Q_OBJECT
public:
    using KeySourceFactory = std::function<std::unique_ptr<KeyEventSource>(const QSet<quint32>& watchedKeysyms)>;

    // Without a factory the keyboard is watched through the display's raw key events.
    explicit YorbRegionFocusController(CompanionOverlayState& companionState, Clock& clock = Clock::system(),
                                       KeySourceFactory makeKeySource = {}, QObject* parent = nullptr);
    ~YorbRegionFocusController() override;

    // Creates the Alt-hold monitor that drives the gesture; stop() lets go of it.
    void start();
    void stop();

    YorbOptionHoldMonitor* optionHoldMonitor() const { return m_optionHoldMonitor.get(); }

private:
    void beginLasso();
    void finishLasso();

    CompanionOverlayState& m_companionState;
    Clock& m_clock;
    KeySourceFactory m_makeKeySource;
    std::unique_ptr<YorbOptionHoldMonitor> m_optionHoldMonitor;
    QPointer<QWidget> m_lassoPanel;
    QPointer<QWidget> m_lassoView;
};

} // namespace kolvi
