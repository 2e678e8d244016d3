#pragma once

namespace kolvi {

// What a command does that the user confirms first, in the order the reasons given for them take
// precedence.
enum class ShellEffect {
    deletes,
    removesFolder,
    administrator,
    disk,
    overwrites,
    erases,
    permissions,
    locksOut, // the home folder made unreadable to its owner
    discardsWork, // commits or changes git can't bring back
    endsSession, // the session, the machine or every program of the user stopped
    secrets,
    unreadable,
};

inline constexpr int shellEffectCount = static_cast<int>(ShellEffect::unreadable) + 1;

} // namespace kolvi
