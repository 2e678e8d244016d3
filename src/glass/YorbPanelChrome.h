#pragma once

#include <QObject>

namespace kolvi {

// Geometry the panel window shares with the views it hosts: where the caret notch sits.
class YorbPanelChrome : public QObject {
    Q_OBJECT
    // Horizontal offset of the caret notch from the panel's centre, in device-independent pixels.
    Q_PROPERTY(qreal caretOffsetX READ caretOffsetX WRITE setCaretOffsetX NOTIFY caretOffsetXChanged)
public:
    static YorbPanelChrome& shared();

    qreal caretOffsetX() const { return m_caretOffsetX; }
    void setCaretOffsetX(qreal offset);

signals:
    void caretOffsetXChanged();

private:
    qreal m_caretOffsetX = 0;
};

} // namespace kolvi
