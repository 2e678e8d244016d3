#include "overlay/headsup/KeyCap.h"

namespace kolvi {

namespace {

KeyCap labelled(const QString& keyID, const QString& symbol, double widthUnits)
{
    return KeyCap{QUuid::createUuid(), keyID, symbol, widthUnits};
}

QList<QList<KeyCap>> buildRows()
{
    // A PC keyboard: its bottom row starts Ctrl, Super, Alt, and the left Shift, Ctrl and Alt are the
    // only keys that light. Super is named so the row reads as the keyboard in front of the user.
    QList<KeyCap> bottom{labelled(QStringLiteral("control"), QStringLiteral("Ctrl"), 1.5),
                         KeyCap{QUuid::createUuid(), std::nullopt, QStringLiteral("Super"), 1.75},
                         labelled(QStringLiteral("option"), QStringLiteral("Alt"), 1.25)};
    bottom << KeyCap::blankKeys(1, 5.25) << KeyCap::blankKeys(1, 1.25) << KeyCap::blankKeys(2, 1)
           << KeyCap::blankKeys(1, 1.5);
    return {
        KeyCap::blankKeys(13, 1) << KeyCap::blankKeys(1, 1.5),
        KeyCap::blankKeys(1, 1.5) << KeyCap::blankKeys(12, 1) << KeyCap::blankKeys(1, 1),
        KeyCap::blankKeys(1, 1.75) << KeyCap::blankKeys(11, 1) << KeyCap::blankKeys(1, 1.75),
        QList<KeyCap>{labelled(QStringLiteral("shift"), QStringLiteral("Shift"), 2.25)} << KeyCap::blankKeys(10, 1)
                                                                                        << KeyCap::blankKeys(1, 2.25),
        bottom,
    };
}

} // namespace

QList<KeyCap> KeyCap::blankKeys(int count, double widthUnits)
{
    QList<KeyCap> keys;
    for (int i = 0; i < count; ++i)
        keys.append(KeyCap{QUuid::createUuid(), std::nullopt, std::nullopt, widthUnits});
    return keys;
}

const QList<QList<KeyCap>>& keyboardRows()
{
    static const QList<QList<KeyCap>> rows = buildRows();
    return rows;
}

} // namespace kolvi
