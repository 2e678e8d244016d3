#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace kolvi {

// A key combination as the model writes it ("cmd+shift+t", "Return"), read into the key and the
// modifiers to hold. The model's words are those of another desktop: "cmd"/"command" and
// "ctrl"/"control" are Control here, "option"/"alt" Alt, "super"/"win" Super.
struct KeyCombo {
    QString keyName; // lower case, the last piece of the combo
    unsigned long long modifiers = 0; // KeyModifierFlags
    std::optional<unsigned long> keysym; // none when neither table knows the key

    static KeyCombo parse(const QString& combo);

    // Lower-case key names to keysyms: the named keys are searched first, the letters second.
    static const QHash<QString, unsigned long>& namedKeyCodes();
    static const QHash<QString, unsigned long>& letterKeyCodes();
};

} // namespace kolvi
