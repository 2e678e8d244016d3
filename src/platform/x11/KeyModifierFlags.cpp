/*
 * Turns a set of modifier bits into bracketed text by testing each known bit in a fixed order.
 */
#include "platform/x11/KeyModifierFlags.h"

#include <QStringList>

#include <array>
#include <utility>

namespace kolvi::KeyModifierFlags {

QString describe(quint64 flags)
{
    static constexpr std::array<std::pair<quint64, const char*>, 6> names{
        {{capsLock, "Caps"}, {shift, "Shift"}, {control, "Ctrl"}, {option, "Alt"}, {super, "Super"}, {function, "Fn"}}};
    QStringList parts;
    for (const auto& [bit, name] : names) {
        // Bits outside the table are skipped: 0x60000 gives "[Shift, Ctrl]" and 0 gives "[]".
        if (flags & bit)
            parts << QLatin1String(name);
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace kolvi::KeyModifierFlags
