#pragma once

#include "ui/PlainButton.h"

#include <QColor>
#include <QFont>
#include <QMargins>

namespace kolvi {

// A button drawn as a capsule: an optional symbol and a text side by side, centred on a fill. Pills,
// chips and the pages' action buttons; their fill and ink change with the state they show.
class CapsuleButton : public PlainButton {
    Q_OBJECT
public:
    struct Look {
        QFont textFont{};
        // No symbol when empty.
        QString symbol{};
        qreal symbolSize = 10.5;
        qreal spacing = 5;
        QMargins padding{12, 7, 12, 7};
        QColor fill{};
        QColor ink{};
    };

    CapsuleButton(const QString& text, Look look, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    void setLook(Look look);
    // Keeps the text as the spoken name too.
    void setLabel(const QString& symbol, const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace kolvi
