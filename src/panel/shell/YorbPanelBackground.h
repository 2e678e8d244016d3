#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace kolvi {

class YorbPanelChrome;

// The panel's default glass colours.
struct PanelTint {
    QColor top = QColor(28, 31, 42);
    QColor bottom = QColor(12, 14, 20);
    qreal translucentAlpha = 0.86;
    QColor border = QColor(255, 255, 255, 26);
};

// The panel's glass behind a view: the content is inset by the caret height at the top and the
// whole frame is backed by the panel outline (FloatingGlassShape), which is also the hit area.
// Translucent where a compositor runs; opaque dark glass, with the window shaped to the outline,
// where none does.
class YorbPanelBackground : public QWidget {
    Q_OBJECT
public:
    // Takes content as its child; the chrome defaults to the shared one.
    explicit YorbPanelBackground(QWidget* content, YorbPanelChrome* chrome = nullptr, qreal caretHeight = 9,
                                 PanelTint tint = PanelTint(), QWidget* parent = nullptr);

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

private:
    void updateWindowShape();

    QPointer<QWidget> m_content;
    YorbPanelChrome* m_chrome;
    qreal m_caretHeight;
    PanelTint m_tint;
};

} // namespace kolvi
