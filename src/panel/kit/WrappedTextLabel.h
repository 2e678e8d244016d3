#pragma once

#include <QLabel>

namespace kolvi {

// Plain text wrapped to the label's width, every word of it shown: lines break at word boundaries,
// a file path stays whole on its line where it fits and breaks after its slashes where it doesn't,
// and a word wider than the line breaks anywhere. Its text, and what the accessibility bus reads of
// it, is the text as given. Its height follows its width.
class WrappedTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappedTextLabel(QWidget* parent = nullptr);

    // The lines text shows in at width px.
    static QStringList wrappedLines(const QString& text, const QFont& font, qreal width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kolvi
