#pragma once

#include "knowledge/CatalogSkill.h"
#include "ui/PlainButton.h"

namespace kolvi {

// One skill in the Skills Library's list: its icon tile, its name with the trending badge, and
// its author and usage figure. Clicking it chooses the skill.
class SkillListRow : public PlainButton {
    Q_OBJECT
public:
    explicit SkillListRow(const CatalogSkill& skill, bool isSelected, QWidget* parent = nullptr);

    const QString& skillID() const { return m_skillID; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_skillID;
    bool m_isSelected;
};

} // namespace kolvi
