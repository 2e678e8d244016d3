/*
 * Opens the settings file afresh for each read and write, and announces a write through
 * valueChanged only if the caller found that the value changes.
 */
#include "core/Settings.h"

#include "platform/AppSettings.h"

namespace kolvi {

Settings& Settings::shared()
{
    static Settings settings;
    return settings;
}

Settings::Settings(QString filePath, QObject* parent) : QObject(parent), m_filePath(std::move(filePath))
{
}

std::unique_ptr<QSettings> Settings::file() const
{
    if (m_filePath.isEmpty())
        return AppSettings::open();
    return std::make_unique<QSettings>(m_filePath, QSettings::NativeFormat);
}

QVariant Settings::read(const QString& key, const QString& olderKey) const
{
    const auto file = this->file();
    if (file->contains(key) || olderKey.isEmpty() || !file->contains(olderKey))
        return file->value(key);
    // Reached only when key is absent, so a newer value is never overwritten. The move emits no
    // valueChanged, as the value read stays the same.
    QVariant older = file->value(olderKey);
    file->setValue(key, older);
    file->remove(olderKey);
    return older;
}

void Settings::write(const QString& key, const QVariant& value, bool changes)
{
    file()->setValue(key, value);
    if (changes)
        emit valueChanged(key);
}

} // namespace kolvi
