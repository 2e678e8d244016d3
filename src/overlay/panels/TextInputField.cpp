/*
 * A plain text editor that sets its own height from its wrapped lines and turns Return and Escape
 * into signals. Text changes and resizes both lead to fitHeight, which emits heightChanged only
 * when the height differs.
 */
#include "overlay/panels/TextInputField.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kolvi {

namespace {

const QColor textColour = QColor::fromRgbF(0.93f, 0.94f, 0.93f);

} // namespace

TextInputField::TextInputField(QWidget* parent) : QPlainTextEdit(parent)
{
    QFont font;
    font.setPixelSize(16);
    setFont(font);
    setPlaceholderText(QStringLiteral("Ask Kolvi…"));
    // The placeholder is the field's only label: a screen reader names the field by it.
    setAccessibleName(placeholderText());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }").arg(textColour.name()));
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 90));
    setPalette(colours);
    connect(this, &QPlainTextEdit::textChanged, this, &TextInputField::fitHeight);
    fitHeight();
}

int TextInputField::heightFor(int lineCount, qreal lineHeight)
{
    // Rounded up so the last line is not cut: 3 lines of 19.5 give 59. Nine lines count as six.
    return int(std::ceil(std::clamp(lineCount, minimumLines, maximumLines) * lineHeight));
}

int TextInputField::visualLineCount() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        // A block that has not been laid out yet reports no lines and counts as one.
        lines += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    return std::max(lines, 1);
}

void TextInputField::fitHeight()
{
    const int height = heightFor(visualLineCount(), fontMetrics().lineSpacing());
    // setFixedHeight also sets the minimum, so this compares with the last height. It also ends
    // the loop in which a new height causes a resize that calls this again.
    if (height == minimumHeight())
        return;
    setFixedHeight(height);
    emit heightChanged();
}

void TextInputField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently, so the line count may change without an edit.
    fitHeight();
}

void TextInputField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        emit dismissRequested();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Inserted here as a newline, which starts a new block that visualLineCount counts.
        if (event->modifiers() & Qt::ShiftModifier)
            textCursor().insertText(QStringLiteral("\n"));
        else
            emit submitRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace kolvi
