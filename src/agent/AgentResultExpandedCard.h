#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace kolvi {

class AgentResultCardModel;
class ElidedLabel;
class PaintedButton;

// The open card: the title with its "Done" badge and close button, the scrolling summary, the copy
// button and the follow-up button, on the dark card in the task's accent colour.
class AgentResultExpandedCard : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize size{340, 232};

    AgentResultExpandedCard(AgentResultCardModel& model, std::function<void()> onFollowUp, std::function<void()> onDone,
                            QWidget* parent = nullptr);

    // Clears the clipboard and puts the summary on it as plain text (empty without a result).
    void copySummary();

    PaintedButton* closeButton() const { return m_closeButton; }
    PaintedButton* copyButton() const { return m_copyButton; }
    PaintedButton* followUpButton() const { return m_followUpButton; }
    // The follow-up button's words as they are now.
    QString followUpText() const;
    QLabel* summaryLabel() const { return m_summary; }
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    PaintedButton* makeFollowUpButton(std::function<void()> onFollowUp);
    void showResult();

    AgentResultCardModel& m_model;
    ElidedLabel* m_title = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_summary = nullptr;
    PaintedButton* m_closeButton = nullptr;
    PaintedButton* m_copyButton = nullptr;
    PaintedButton* m_followUpButton = nullptr;
};

} // namespace kolvi
