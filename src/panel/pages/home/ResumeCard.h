#pragma once

#include "ui/PlainButton.h"

#include <QColor>

namespace kolvi {

class ElidedLabel;

// "Continue where you left off" with the last unfinished activity's summary on one line, cut at
// its end; a tap asks the companion to pick it up.
class ResumeCard : public PlainButton {
    Q_OBJECT
public:
    static inline const QColor resumeBlue = QColor::fromRgbF(0.27f, 0.56f, 1.0f);

    explicit ResumeCard(const QString& summary, QWidget* parent = nullptr);

    ElidedLabel* summaryLabel() const { return m_summary; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedLabel* m_summary;
};

} // namespace kolvi
