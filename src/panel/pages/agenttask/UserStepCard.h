#pragma once

#include "panel/kit/PanelCard.h"

class QLabel;

namespace kolvi {

class FilledTextButton;

// The card of a step the agent hands to the user: "Your turn", what to do, and Continue, which
// reports the step done as if the user had said "continue". Continue never takes the keyboard.
class UserStepCard : public PanelCard {
    Q_OBJECT
public:
    explicit UserStepCard(QWidget* parent = nullptr);

    void setLabel(const QString& label);

    QLabel* label() const { return m_label; }
    FilledTextButton* continueButton() const { return m_continue; }

signals:
    void continueClicked();

private:
    QLabel* m_label;
    FilledTextButton* m_continue;
};

} // namespace kolvi
