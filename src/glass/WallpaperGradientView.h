#pragma once

#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace kolvi {

class KolviWallpaperTint;

// A left-to-right gradient of the tint's colours filling the view at an intensity, or nothing
// while the tint has no colours. Redraws when the colours change; takes no input.
class WallpaperGradientView : public QWidget {
    Q_OBJECT
public:
    WallpaperGradientView(KolviWallpaperTint& wallpaperTint, qreal intensity, QPainter::CompositionMode blend,
                          QWidget* parent = nullptr);

    qreal intensity() const { return m_intensity; }

    // Paints the gradient into rect; paints nothing for an empty list.
    static void paint(QPainter& painter, const QRectF& rect, const QList<QColor>& colors, qreal intensity,
                      QPainter::CompositionMode blend);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<KolviWallpaperTint> m_tint;
    qreal m_intensity;
    QPainter::CompositionMode m_blend;
};

} // namespace kolvi
