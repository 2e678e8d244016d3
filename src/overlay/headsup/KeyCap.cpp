#include "overlay/headsup/KeyCap.h"

namespace kolvi {

namespace {

KeyCap labelled(const QString& keyID, const QString& symbol, double widthUnits)
{
    return KeyCap{QUuid::createUuid(), keyID, symbol, widthUnits};
}

QList<QList<KeyCap>> buildRows()
{
    // The left Shift, Ctrl and Alt keys are the only ones that light; the labels are the key
    // names printed on the keyboards of this desktop.
    QList<KeyCap> bottom = KeyCap::blankKeys(1, 1);
    bottom << labelled(QStringLiteral("control"), QStringLiteral("Ctrl"), 1)
           << labelled(QStringLiteral("option"), QStringLiteral("Alt"), 1);
    bottom << KeyCap::blankKeys(1, 1.25) << KeyCap::blankKeys(1, 6) << KeyCap::blankKeys(1, 1.25)
           << KeyCap::blankKeys(3, 1);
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
