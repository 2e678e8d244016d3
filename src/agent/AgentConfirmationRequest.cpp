/*
 * Rewrites a command one code point at a time, so that characters which would leave no mark on
 * screen show as a picture or a code.
 */
#include "agent/AgentConfirmationRequest.h"

#include <QList>

namespace kolvi {

namespace {

QString visible(char32_t c)
{
    constexpr char32_t controlPictures = 0x2400; // ␀ for U+0000, ␊ for a line feed…
    constexpr char32_t deleteCharacter = 0x7F;
    constexpr char32_t deletePicture = 0x2421;
    if (c < 0x20) {
        // The pictures stand in the same order as the control characters: a tab, 0x09, becomes
        // U+2409.
        const char32_t picture = controlPictures + c;
        return QString::fromUcs4(&picture, 1);
    }
    if (c == deleteCharacter)
        return QString(QChar(deletePicture));
    const auto category = QChar::category(c);
    // A zero-width space becomes <U+200B>; shorter codes are padded to four digits, as in
    // <U+0085>.
    if (category == QChar::Other_Control || category == QChar::Other_Format)
        return QStringLiteral("<U+%1>").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString AgentConfirmationRequest::displayedCommand() const
{
    QString shown;
    shown.reserve(command.size());
    // Whole code points, since a character beyond U+FFFF would otherwise arrive as two surrogates.
    for (const uint c : command.toUcs4())
        shown += visible(c);
    return shown;
}

} // namespace kolvi
