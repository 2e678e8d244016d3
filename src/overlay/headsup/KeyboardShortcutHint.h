#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kolvi {

// One key chord the companion explains: what the shortcut hint lights and says for it, and how the
// settings page lists it.
struct KeyboardShortcutHint {
    // The keyIDs of the keys to light; empty for a chord whose keys the on-screen keyboard lacks.
    QSet<QString> keyIDs;
    // Shown under the keyboard while the hint is lit.
    QString caption;
    // Spoken by the keyboard walkthrough; none for a chord it leaves out.
    std::optional<QString> spokenLine;
    // The chord in key names joined by "+" ("Super+Ctrl+T"), written so on every badge, hint and
    // line that names it.
    QString chord;
    QString title;
    QString detail;
};

// Talk, dictate, focus on part of the screen and type, in this order; built once, never changed.
const QList<KeyboardShortcutHint>& keyboardShortcutHints();

} // namespace kolvi
