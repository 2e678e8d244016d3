#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <optional>

class QWidget;

namespace kolvi {

// Where the pointer is over the panel's rail-and-page row and where the home page's mascot was last
// seen in that row, both in the row's own coordinates, so the mascot can look toward the pointer.
class PanelPointerTracker : public QObject {
    Q_OBJECT
public:
    // space: the rail-and-page row, whose coordinates the two positions are given in.
    explicit PanelPointerTracker(QWidget* space, QObject* parent = nullptr);

    // None once the pointer left the row.
    void updatePointerLocation(std::optional<QPointF> location);
    void updateMascotFrame(const QRectF& frame);
    // The frame of mascot in the row's coordinates, kept also while another page is shown.
    void reportMascotFrame(const QWidget& mascot);

    // The pointer relative to the mascot's top-left corner; none until both are known.
    std::optional<QPointF> pointerLocationInMascot() const;

signals:
    void pointerLocationInMascotChanged();

private:
    void publishIfChanged(const std::optional<QPointF>& before);

    QPointer<QWidget> m_space;
    std::optional<QPointF> m_pointerLocationInPanel;
    QRectF m_mascotFrameInPanel;
};

} // namespace kolvi
