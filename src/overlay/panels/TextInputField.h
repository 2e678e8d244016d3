#pragma once

#include <QPlainTextEdit>

namespace kolvi {

// The typed-request panel's field: grows from one to six lines with its text, sends on Return,
// breaks the line on Shift+Return and dismisses on Escape.
class TextInputField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int minimumLines = 1;
    static constexpr int maximumLines = 6;

    explicit TextInputField(QWidget* parent = nullptr);

    // The field's height for a number of laid-out lines, kept between one and six lines.
    static int heightFor(int lineCount, qreal lineHeight);
    // Lines as laid out at the field's width, wrapped lines included; at least one.
    int visualLineCount() const;

signals:
    void submitRequested();
    void dismissRequested();
    // The field took a new height for its lines.
    void heightChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};

} // namespace kolvi
