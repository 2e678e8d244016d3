#pragma once

#include <QLabel>

namespace kolvi {

// Plain text wrapped onto at most a number of lines; the last line ends with an ellipsis when the
// text goes on. Its height follows its width.
class LineClampedLabel : public QLabel {
    Q_OBJECT
public:
    explicit LineClampedLabel(int maxLines, QWidget* parent = nullptr);

    // The lines of text as a label width px wide shows them: wrapped at word boundaries (a word
    // longer than the width anywhere), at most maxLines, the last cut with an ellipsis when text
    // goes on after it.
    static QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clamp();

    int m_maxLines;
    QString m_fullText;
};

} // namespace kolvi
