#include "platform/AppSettings.h"

#include "platform/AppPaths.h"

namespace kolvi {

std::unique_ptr<QSettings> AppSettings::open()
{
    // An explicit path rather than QSettings' cached one, so the folder follows $XDG_CONFIG_HOME
    // at every call.
    return std::make_unique<QSettings>(AppPaths::configDir() + QStringLiteral("/Kolvi.conf"), QSettings::NativeFormat);
}

bool AppSettings::boolValue(const QString& key, bool fallback)
{
    return open()->value(key, fallback).toBool();
}

void AppSettings::setValue(const QString& key, const QVariant& value)
{
    open()->setValue(key, value);
}

} // namespace kolvi
