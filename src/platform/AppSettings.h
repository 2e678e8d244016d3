#pragma once

#include <QSettings>
#include <memory>

namespace kolvi {

// The file of the user's settings (the program's "user defaults"): QSettings in the native format
// under the organisation "Yorb". The program reads and writes it only through Settings (core),
// which knows its keys; tests use this to lay down a file as an earlier run left it.
class AppSettings {
public:
    static std::unique_ptr<QSettings> open();
    // Boolean setting, fallback when the key is absent.
    static bool boolValue(const QString& key, bool fallback = false);
    static void setValue(const QString& key, const QVariant& value);
};

} // namespace kolvi
