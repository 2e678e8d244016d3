#pragma once

#include "overlay/panels/YorbTranscriptionPillState.h"
#include "platform/Clock.h"
#include "ui/FloatingPlacement.h"

#include <QPointer>

#include <chrono>
#include <functional>

namespace kolvi {

class OwnWindow;
class YorbTranscriptionPillView;

// The one owner of the meeting recording pill: a small window at the top centre of the main
// screen's work area (off the panel while that is shown), on every workspace, that shows the meeting's running time and
// a stop button. It can be clicked without taking the keyboard from the window in front. It keeps no timer and no
// meeting state of its own: the meeting flow shows it, writes the elapsed time and hides it. Main thread only.
class YorbTranscriptionPillController : public QObject {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;
    static constexpr int panelHeight = 76;
    static constexpr int topMargin = 4;
    // From a hide until the window goes and the stop action is dropped.
    static constexpr std::chrono::milliseconds orderOutDelay{300};

    // The program's pill, made on first use and kept for the whole run.
    static YorbTranscriptionPillController& shared();

    explicit YorbTranscriptionPillController(Clock& clock, QObject* parent = nullptr);
    ~YorbTranscriptionPillController() override;

    // Places the pill and brings it up with its time at 0:00; onStop is what its stop button does
    // from now on. A hide still pending is called off.
    void show(std::function<void()> onStop);
    // Shrinks and fades the pill, then takes the window down and drops the stop action.
    void hide();

    YorbTranscriptionPillState& state() { return m_state; }
    // None before the first show.
    OwnWindow* panel() const { return m_panel; }
    YorbTranscriptionPillView* view() const;
    bool hasStopAction() const { return bool(m_onStop); }
    // The stop button's press.
    void pressStop();

    // Where the pill goes on a screen, with the panel covering that region.
    static QRect frameOn(const FloatingPlacement::Screen& screen, const QRegion& covered);

private:
    void makePanel();
    void placePanel();

    Clock& m_clock;
    YorbTranscriptionPillState m_state;
    QPointer<OwnWindow> m_panel;
    QPointer<YorbTranscriptionPillView> m_view;
    std::function<void()> m_onStop;
    TimerHandle m_orderOutTask;
    TimerHandle m_presentTask;
};

} // namespace kolvi
