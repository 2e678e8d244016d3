#pragma once

#include <QTextEdit>

namespace kolvi {

// The command a confirmation asks about, whole and as plain text: wrapped anywhere so no part runs
// out of sight, as tall as its text up to maxVisibleLines lines, and scrolled beyond that so the
// card's buttons stay on screen. It can be read and selected, never edited.
class AgentCommandView : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int maxVisibleLines = 8;

    explicit AgentCommandView(QWidget* parent = nullptr);

    void setCommand(const QString& command);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace kolvi
