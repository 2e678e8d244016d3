#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace kolvi {

// Where the panel goes: centred under the tray icon (or near the top right corner when the tray
// gives no geometry), kept 8 pixels inside the screen, its top edge dropGap under the top of the
// screen's work area, and its caret pointing at the icon even when the panel had to move sideways.
struct PanelPlacement {
    static constexpr qreal dropGap = 2;
    static constexpr qreal edgeMargin = 8;
    static constexpr qreal anchorInsetWithoutIcon = 40;

    QRectF frame;
    qreal caretOffsetX = 0;

    static PanelPlacement compute(const QRectF& screenFrame, const QRectF& visibleFrame,
                                  const std::optional<QRectF>& buttonFrame, const QSizeF& size);
    // The diagnostic line describing this placement.
    QString logLine(const QRectF& visibleFrame, const std::optional<QRectF>& buttonFrame) const;
};

} // namespace kolvi
