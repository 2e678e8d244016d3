#pragma once

#include <QPointer>
#include <QWidget>

namespace kolvi {

class GlassBackdrop;
class YorbDebugLog;
class YorbPanelChrome;
struct PanelGlass;

// The panel's glass behind a view: the content is inset by the caret height at the top and the
// whole frame is backed by the panel outline (FloatingGlassShape), which is also the hit area.
// Where a compositor runs the glass is translucent (tinted and veiled, with no blur: X11 offers
// none), its veil darker over whatever light lies behind it, a desktop picture or a window; where
// none runs the body is opaque and the window is shaped to the outline.
class YorbPanelBackground : public QWidget {
    Q_OBJECT
public:
    // Takes content as its child; the caret follows the glass's chrome, the veil what its backdrop
    // finds behind the window, and its log hears which way the glass is drawn.
    YorbPanelBackground(QWidget* content, const PanelGlass& glass, qreal caretHeight = 9, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    qreal caretHeight() const { return m_caretHeight; }
    // The outline in this widget's coordinates.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tone of the lightest part of what lies behind this view.
    qreal lightestBehind() const;
    void paintTranslucentGlass(QPainter& painter, const QPainterPath& outline);
    void paintOpaqueGlass(QPainter& painter, const QPainterPath& outline);
    void updateWindowShape();
    void logGlassPath(bool translucent);

    QPointer<QWidget> m_content;
    YorbPanelChrome& m_chrome;
    GlassBackdrop& m_backdrop;
    YorbDebugLog& m_log;
    qreal m_caretHeight;
    bool m_didLogGlassPath = false;
};

} // namespace kolvi
