#pragma once

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

namespace kolvi {

class CompanionOverlayState;
class KeyEventSource;
class YorbLassoPanel;
class YorbLassoView;
class YorbOptionHoldMonitor;

// The region-focus gesture: hold Alt alone and circle part of the screen, so the next question
// concerns only that region. Created at the end of launch and kept for the whole run; it watches
// the keyboard only between start() and stop() (while the companion runs). The companion hears of
// the gesture through its overlay state: begun (listen), completed with the region's JPEG, or
// abandoned.
class YorbRegionFocusController : public QObject {
    Q_OBJECT
public:
    using KeySourceFactory = std::function<std::unique_ptr<KeyEventSource>(const QSet<quint32>& watchedKeysyms)>;
    // The JPEG of a region in global coordinates.
    using RegionCapture = std::function<QCoro::Task<Result<QByteArray>>(QRectF region)>;
    using PointerSource = std::function<QPointF()>;
    using ToastPresenter = std::function<void(const QString& icon, const QString& title, const QString& subtitle)>;

    // The screen is given this long to redraw without the lasso before the region is captured.
    static constexpr std::chrono::milliseconds captureDelay{70};

    // What the gesture takes from the outside world; each one left empty is the desktop's own.
    struct Environment {
        KeySourceFactory makeKeySource; // the display's raw key events
        RegionCapture capture; // the screen capture's region grab
        PointerSource pointer; // the pointer in global coordinates
        std::function<bool()> composited; // whether a compositing manager runs
        ToastPresenter showToast; // the shared toast presenter
    };

    explicit YorbRegionFocusController(CompanionOverlayState& companionState, Clock& clock,
                                       Environment environment = {}, QObject* parent = nullptr);
    ~YorbRegionFocusController() override;

    // Creates the Alt-hold monitor that drives the gesture; stop() lets go of it and of a gesture
    // under way.
    void start();
    void stop();

    YorbOptionHoldMonitor* optionHoldMonitor() const { return m_optionHoldMonitor.get(); }
    YorbLassoPanel* lassoPanel() const;
    YorbLassoView* lassoView() const;

    // The gesture's steps; the hold monitor runs them.
    void beginLasso();
    void finishLasso();
    void cancelLasso();

private:
    void dismissLasso();
    QCoro::Task<> captureAndHandOver(QRectF region);

    CompanionOverlayState& m_companionState;
    Clock& m_clock;
    Environment m_environment;
    std::unique_ptr<YorbOptionHoldMonitor> m_optionHoldMonitor;
    QPointer<YorbLassoPanel> m_lassoPanel;
    QPointer<YorbLassoView> m_lassoView;
    QRectF m_lassoFrame;
    CancelTokenPtr m_captureTask;
};

} // namespace kolvi
