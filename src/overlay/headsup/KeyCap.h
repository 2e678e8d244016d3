#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kolvi {

// One key of the on-screen keyboard of the shortcut hint.
struct KeyCap {
    QUuid id = QUuid::createUuid();
    // "shift", "control" or "option" for the keys that can light; none for the others.
    std::optional<QString> keyID;
    // The text printed on the key; none for unlabelled keys.
    std::optional<QString> symbol;
    // In key units: 1 is a letter key.
    double widthUnits = 1;

    // A run of unlabelled keys of one width.
    static QList<KeyCap> blankKeys(int count, double widthUnits);
};

// The five rows of the on-screen keyboard, left to right, each 14.5 units wide; built once.
const QList<QList<KeyCap>>& keyboardRows();

} // namespace kolvi
