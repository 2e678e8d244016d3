#include "core/Settings.h"

#include "platform/AppSettings.h"

namespace kolvi {

Settings& Settings::shared()
{
    static Settings settings;
    return settings;
}

QVariant Settings::read(const QString& key, const QString& olderKey) const
{
    const auto file = AppSettings::open();
    if (file->contains(key) || olderKey.isEmpty() || !file->contains(olderKey))
        return file->value(key);
    QVariant older = file->value(olderKey);
    file->setValue(key, older);
    file->remove(olderKey);
    return older;
}

void Settings::write(const QString& key, const QVariant& value, bool changes)
{
    AppSettings::open()->setValue(key, value);
    if (changes)
        emit valueChanged(key);
}

} // namespace kolvi
