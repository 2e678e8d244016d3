#pragma once

#include "agent/AgentStep.h"
#include "platform/Clock.h"

#include <QColor>
#include <QWidget>

namespace kolvi {

class ElidedLabel;

// One row of a running task's step list: the step's state as a spinner or a dot, and its summary on
// one line, cut at its end. Steps still in progress show in the brighter ink; finished, denied and
// failed ones recede.
class AgentStepRowView : public QWidget {
    Q_OBJECT
public:
    enum class Indicator { spinner, dot };
    struct Look {
        Indicator indicator = Indicator::spinner;
        // The dot's fill; unused by the spinner.
        QColor dotColor;
        QColor textColor;

        friend bool operator==(const Look&, const Look&) = default;
    };
    // secondary is the brighter text colour, tertiary the dimmer text and dot colour.
    static Look lookFor(AgentStepStatus status, const QColor& secondary, const QColor& tertiary);

    AgentStepRowView(const AgentStep& step, const QColor& secondary, const QColor& tertiary, Clock& clock,
                     QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    ElidedLabel* summary() const { return m_summary; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    QWidget* m_indicatorFrame;
    ElidedLabel* m_summary;
};

} // namespace kolvi
