#pragma once

#include "glass/DesktopLightness.h"
#include "platform/TimerHandle.h"
#include "platform/x11/X11WindowsBelow.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <chrono>
#include <functional>

namespace kolvi {

class Clock;
class KolviWallpaperTint;

// How light what lies behind the panel's glass is, where: the desktop (as the wallpaper tint sees
// its picture) and over it the windows of other programs below the panel, for the glass to keep
// its texts readable whatever shows through. With a compositing manager the windows below the
// panel are read whenever it shows, when it moves or grows past what was read, when the desktop
// picture changes and every second while it shows, for they change as they please; until a first
// reading lands the glass counts anything as lying behind it, white too. Without a compositor
// nothing shows through the glass, and the desktop picture's lightness stands.
class GlassBackdrop : public QObject {
    Q_OBJECT
    Q_PROPERTY(DesktopLightness lightness READ lightness NOTIFY lightnessChanged)
public:
    // The windows below the top-level window above, over area (root-window pixels), those of own
    // left out; X11WindowsBelow::read by default. Runs on a worker thread.
    using WindowsReader = std::function<QList<X11WindowsBelow::Window>(unsigned long above, const QRect& area,
                                                                       const QList<unsigned long>& own)>;
    static constexpr std::chrono::milliseconds rereadInterval{1000};

    // The panel's, over the desktop's tint, from first use to the end of the run.
    static GlassBackdrop& shared();

    GlassBackdrop(KolviWallpaperTint& tint, Clock& clock, WindowsReader readWindows = &X11WindowsBelow::read,
                  QObject* parent = nullptr);
    ~GlassBackdrop() override;

    DesktopLightness lightness() const;

    // Reads what lies behind window (the panel's, or another window of glass) while it shows; the
    // window followed before is let go.
    void follow(QWidget* window);

    // How light area (the toolkit's global coordinates) is with windows (their areas in pixels of
    // ratio to a point) over desktop, the lowest first. A window whose picture couldn't be read
    // counts as white.
    static DesktopLightness behind(const DesktopLightness& desktop, const QRect& area, qreal ratio,
                                   const QList<X11WindowsBelow::Window>& windows);

signals:
    void lightnessChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What is read behind the window: its width, from its top to the bottom of its screen, for the
    // panel grows downwards as its pages change.
    QRect areaToRead() const;
    // The window came on the screen: it is read now and every rereadInterval.
    void startReading();
    // The window left the screen: it may show over anything next time.
    void forget();
    void read();
    void takeReading();
    void setLightness(const DesktopLightness& lightness);

    KolviWallpaperTint& m_tint;
    Clock& m_clock;
    WindowsReader m_readWindows;
    QPointer<QWidget> m_window;
    // What lies behind the area last read, once read.
    DesktopLightness m_lightness;
    // The area of the reading under way or last taken.
    QRect m_area;
    QFutureWatcher<DesktopLightness> m_reading;
    // Something changed while reading: that reading may already be stale.
    bool m_readAgain = false;
    TimerHandle m_rereading;
};

} // namespace kolvi
