#pragma once

#include <QString>
#include <QtGlobal>

namespace kolvi {

// Modifier bits shared by every key source and by the chord rules. The values keep the classic
// desktop flag layout the chord masks are written against; on X11 option is Alt.
namespace KeyModifierFlags {
inline constexpr quint64 capsLock = 0x10000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 super = 0x100000;
inline constexpr quint64 function = 0x800000;
// The low 16 bits carry device-dependent detail, never a modifier.
inline constexpr quint64 deviceIndependentMask = ~quint64(0xFFFF);

// A readable form for console lines, e.g. "[Ctrl, Alt]".
QString describe(quint64 flags);
} // namespace KeyModifierFlags

} // namespace kolvi
