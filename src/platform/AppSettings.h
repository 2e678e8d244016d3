#pragma once

#include <QSettings>
#include <memory>

namespace kolvi {

// The user's settings (the program's "user defaults"): QSettings in the native format under the
// organisation "Yorb", with the keys named as the rest of the program names them.
class AppSettings {
public:
    static std::unique_ptr<QSettings> open();
    // Boolean setting, fallback when the key is absent.
    static bool boolValue(const QString& key, bool fallback = false);
    static void setValue(const QString& key, const QVariant& value);
};

} // namespace kolvi
