#pragma once

#include "knowledge/CatalogSkill.h"

#include <QWidget>

#include <optional>

namespace kolvi {

class Clock;
class PlainButton;
class SkillsLibraryState;

// The right-hand pane of the Skills Library window for one skill: its name, tags and icon, what it
// is for, when it applies and its instructions, above the bar of the mode: the usage figure and
// the install button while browsing, the submitter and Reject and Approve while reviewing.
class SkillDetailPane : public QWidget {
    Q_OBJECT
public:
    SkillDetailPane(SkillsLibraryState& state, const CatalogSkill& skill, bool reviewMode, Clock& clock,
                    QWidget* parent = nullptr);

    // "1 person used this", "2 people used this"; none below one.
    static std::optional<QString> usageText(std::optional<qint64> usageCount);

    // Null in the other mode.
    PlainButton* installButton() const { return m_installButton; }
    PlainButton* rejectButton() const { return m_rejectButton; }
    PlainButton* approveButton() const { return m_approveButton; }

private:
    QWidget* content(const CatalogSkill& skill);
    QWidget* installBar(const CatalogSkill& skill);
    QWidget* moderationBar(const CatalogSkill& skill);

    SkillsLibraryState& m_state;
    Clock& m_clock;
    PlainButton* m_installButton = nullptr;
    PlainButton* m_rejectButton = nullptr;
    PlainButton* m_approveButton = nullptr;
};

} // namespace kolvi
