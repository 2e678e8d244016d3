#pragma once

#include "knowledge/YorbSkill.h"
#include "panel/kit/PanelCard.h"

class QLabel;

namespace kolvi {

class Clock;
class InkSymbol;
class PanelSwitch;
class PlainButton;

// One installed skill on the skills page: its symbol (blue while active), name, category and
// description, its active switch, and the edit and delete buttons, shown only while hovered.
class SkillRow : public PanelCard {
    Q_OBJECT
public:
    SkillRow(const YorbSkill& skill, Clock& clock, QWidget* parent = nullptr);

    const YorbSkill& skill() const { return m_skill; }
    // The text under the name: the summary, or the when-to-use text when the summary is empty.
    static QString description(const YorbSkill& skill);
    QColor symbolColor() const;
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);

    PanelSwitch* activeSwitch() const { return m_switch; }
    PlainButton* editButton() const { return m_edit; }
    PlainButton* deleteButton() const { return m_delete; }

signals:
    void activeToggled(bool isActive);
    void editClicked();
    void deleteClicked();

private:
    QWidget* makeSymbol();
    QWidget* makeControlColumn(Clock& clock);

    YorbSkill m_skill;
    bool m_hovered = false;
    InkSymbol* m_symbol = nullptr;
    PanelSwitch* m_switch = nullptr;
    QWidget* m_hoverButtons = nullptr;
    PlainButton* m_edit = nullptr;
    PlainButton* m_delete = nullptr;
};

} // namespace kolvi
