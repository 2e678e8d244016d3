#pragma once

#include "tools/shellrisk/ShellEffect.h"
#include "tools/shellrisk/SimpleShellCommand.h"

#include <QList>

#include <span>

namespace kolvi {

// What a call on the message bus does, by the service it reaches and the method it calls: one rule
// a service. The programs that make such calls (gdbus, dbus-send, busctl, qdbus) name a service
// and a method among their words, each in its own way, so a call is read from its words alone.
class ShellBusServices {
public:
    static QList<ShellEffect> effects(std::span<const SimpleShellCommand::Word> words);
};

} // namespace kolvi
