#pragma once

#include "platform/Clock.h"
#include "ui/PlainButton.h"

#include <functional>

namespace kolvi {

class HoverProgress;

// One row of the navigation rail: a symbol and a one-line title, clickable across the rail's full
// width. The selected row shows full ink on a 9 % plate; a hovered one full ink on a 5 % plate; an
// idle one 75 % ink and no plate.
class YorbRailDestinationButton : public PlainButton {
    Q_OBJECT
public:
    static constexpr double seconds = 0.12;

    struct Look {
        qreal inkOpacity = 0.75;
        qreal plateOpacity = 0;
    };
    // hover is the eased hover progress, 0 to 1.
    static Look lookAt(bool isSelected, double hover);

    YorbRailDestinationButton(const QString& title, const QString& symbol, bool isSelected,
                              std::function<void()> action, bool darkScheme, Clock& clock, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool isHovered() const;
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;

    QString m_title;
    QString m_symbol;
    bool m_isSelected;
    bool m_darkScheme;
    HoverProgress* m_hover;
};

} // namespace kolvi
