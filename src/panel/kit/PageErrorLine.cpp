/*
 * Shows or hides a coral warning row according to whether setMessage is given a message.
 */
#include "panel/kit/PageErrorLine.h"

#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "ui/PixelFont.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kolvi {

PageErrorLine::PageErrorLine(QWidget* parent) : QWidget(parent), m_message(new QLabel)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Set on the whole line, so the triangle and the message both inherit it.
    PageChrome::setForeground(this, YorbPalette::coral());
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(pixelFont(11));
    m_message->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 8);
    row->setSpacing(6);
    // Kept at the top, beside the first line of a message that wraps.
    row->addWidget(new InkSymbol(QStringLiteral("exclamationmark.triangle.fill"), 11), 0, Qt::AlignTop);
    row->addWidget(m_message, 1);
    hide();
}

QString PageErrorLine::message() const
{
    return m_message->text();
}

void PageErrorLine::setMessage(const std::optional<QString>& message)
{
    m_message->setText(message.value_or(QString()));
    // Only nullopt hides the line: an empty string still shows the triangle, though message()
    // returns an empty text in both cases.
    setVisible(message.has_value());
}

} // namespace kolvi
