#pragma once

#include "companion/meetings/MeetingFlow.h"
#include "ui/PlainButton.h"

class QLabel;

namespace kolvi {

class InkSymbol;

// The card at the top of the meetings page that starts and stops a meeting. It shows the meeting
// flow's phase: idle offers to transcribe, running offers to stop (in red), and while a meeting
// starts or is being saved the card says so and takes no click, for the flow would take none.
class MeetingRecordingCard : public PlainButton {
    Q_OBJECT
public:
    using Phase = MeetingFlow::Phase;

    // The recording red.
    static QColor red(qreal opacity = 1);

    explicit MeetingRecordingCard(QWidget* parent = nullptr);

    void showPhase(Phase phase);
    // The phase the card shows, which its click acts on.
    Phase phase() const { return m_phase; }
    bool isRecording() const { return m_phase == Phase::running; }
    QString title() const;
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Phase m_phase = Phase::idle;
    InkSymbol* m_symbol;
    QLabel* m_title;
    QLabel* m_subtitle;
};

} // namespace kolvi
