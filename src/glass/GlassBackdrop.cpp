/*
 * Tracks how light the things behind one followed window are. While a compositor runs, read()
 * gathers what it needs on the window's thread and a worker lays the windows below over the
 * wallpaper's tones; takeReading() then brings the result back, and setLightness() announces it if
 * it differs. Without a compositor, the wallpaper's lightness is passed on instead. Showing the
 * window starts repeated readings, moving it out of the area last read asks for another, and
 * hiding it ends them.
 */
#include "glass/GlassBackdrop.h"

#include "glass/KolviWallpaperTint.h"
#include "platform/Clock.h"
#include "platform/x11/CompositorProbe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kolvi {

namespace {

// area of the toolkit's global coordinates in the window system's pixels.
QRect inPixels(const QRect& area, qreal ratio)
{
    // At ratio 1.5, a 300 by 200 area at (10, 20) becomes 450 by 300 at (15, 30).
    return {(QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize()};
}

// The program's windows on the screen, which are never behind its glass.
QList<unsigned long> ownWindows()
{
    QList<unsigned long> own;
    // winId() would create a native window for one that has none, so the handle is tested first.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->handle())
            own.append(window->winId());
    return own;
}

} // namespace

GlassBackdrop& GlassBackdrop::shared()
{
    // Goes with the application, whose event loop delivers the readings.
    static GlassBackdrop* backdrop =
        new GlassBackdrop(KolviWallpaperTint::shared(), Clock::system(), &X11WindowsBelow::read, qApp);
    return *backdrop;
}

GlassBackdrop::GlassBackdrop(KolviWallpaperTint& tint, Clock& clock, WindowsReader readWindows, QObject* parent)
    : QObject(parent)
    , m_tint(tint)
    , m_clock(clock)
    , m_readWindows(std::move(readWindows))
{
    connect(&m_reading, &QFutureWatcher<DesktopLightness>::finished, this, &GlassBackdrop::takeReading);
    // Without a compositor the new picture stands at once; with one, it lies under the next reading.
    connect(&m_tint, &KolviWallpaperTint::lightnessChanged, this, [this] {
        emit lightnessChanged();
        read();
    });
    connect(&CompositorProbe::shared(), &CompositorProbe::compositingChanged, this, [this] {
        // Resets the fields directly and always emits: lightness() now answers from its other
        // source, even if m_lightness was already the default.
        m_area = QRect();
        m_lightness = DesktopLightness();
        emit lightnessChanged();
        read();
    });
}

GlassBackdrop::~GlassBackdrop()
{
    // A reading under way finishes on its own; it holds nothing of this object.
    m_reading.disconnect(this);
}

DesktopLightness GlassBackdrop::lightness() const
{
    return CompositorProbe::isCompositing() ? m_lightness : m_tint.lightness();
}

void GlassBackdrop::follow(QWidget* window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // Stops the repeated readings of the former window and drops what was read for it.
    forget();
    if (!window)
        return;
    window->installEventFilter(this);
    // A window already on screen sends no Show event, so its readings start here.
    if (window->isVisible())
        startReading();
}

bool GlassBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        startReading();
        break;
    case QEvent::Hide:
        forget();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Within the area already read, the tones still answer for the new place.
        if (!m_area.contains(areaToRead()))
            read();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Needs a followed window. Reaches down to the screen's bottom, so a panel growing taller needs no
// new reading: at (100, 50), 300 wide on a 1080 high screen, it spans x 100 to 399 and y 50 to
// 1079.
QRect GlassBackdrop::areaToRead() const
{
    const QRect frame(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    const QScreen* screen = m_window->screen();
    const int bottom = screen ? std::max(frame.bottom(), screen->geometry().bottom()) : frame.bottom();
    return QRect(frame.topLeft(), QPoint(frame.right(), bottom));
}

void GlassBackdrop::startReading()
{
    read();
    m_rereading = m_clock.repeat(rereadInterval, this, [this] { read(); });
}

// The default lightness reads as white until a reading for the next showing arrives.
void GlassBackdrop::forget()
{
    m_rereading.cancel();
    m_area = QRect();
    setLightness(DesktopLightness());
}

void GlassBackdrop::read()
{
    if (!m_window || !m_window->isVisible() || !CompositorProbe::isCompositing())
        return;
    // One reading runs at a time; however many requests come meanwhile, they merge into one
    // further reading.
    if (m_reading.isRunning()) {
        m_readAgain = true;
        return;
    }
    m_area = areaToRead();
    const qreal ratio = m_window->devicePixelRatioF();
    // Everything is captured by value, because the worker must not touch widgets or this object,
    // which may be gone before it ends.
    m_reading.setFuture(QtConcurrent::run([readWindows = m_readWindows, above = m_window->winId(), area = m_area, ratio,
                                           own = ownWindows(), desktop = m_tint.lightness()] {
        return behind(desktop, area, ratio, readWindows(above, inPixels(area, ratio), own));
    }));
}

void GlassBackdrop::takeReading()
{
    // The finished result is already out of date, so it is dropped for a fresh one.
    if (m_readAgain) {
        m_readAgain = false;
        read();
        return;
    }
    // A reading of a window that has gone meanwhile tells nothing of where it shows next.
    if (m_window && m_window->isVisible())
        setLightness(m_reading.result());
}

void GlassBackdrop::setLightness(const DesktopLightness& lightness)
{
    // Equal tones and area mean nothing changed, so the regular rereading doesn't cause needless
    // repaints.
    if (lightness == m_lightness)
        return;
    m_lightness = lightness;
    emit lightnessChanged();
}

// Windows must come lowest first, since each is painted over those before it.
DesktopLightness GlassBackdrop::behind(const DesktopLightness& desktop, const QRect& area, qreal ratio,
                                       const QList<X11WindowsBelow::Window>& windows)
{
    const QRect pixels = inPixels(area, ratio);
    QImage cover(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    QPainter painter(&cover);
    for (const X11WindowsBelow::Window& window : windows) {
        const QRect at = window.area.translated(-pixels.topLeft());
        // A window whose picture couldn't be had counts as white, the lightest it could be.
        if (window.image.isNull())
            painter.fillRect(at, Qt::white);
        else
            painter.drawImage(at.topLeft(), window.image);
    }
    painter.end();
    return desktop.covered(cover, area);
}

} // namespace kolvi
