// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <gio/gio.h>

#include "platform/x11/gio/GioDesktopPictureSettings.h"

#include <QUrl>

namespace kolvi {

namespace {

const char* const backgroundSchema = "org.gnome.desktop.background";
const char* const interfaceSchema = "org.gnome.desktop.interface";

// Settings of an installed schema that has key, else null (GSettings aborts on unknown schemas).
GSettings* settingsWithKey(const char* schemaId, const char* key)
{
    // The default source is null when no compiled schemas are installed.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return nullptr;
    // Asked before the unref, because the schema may be freed once our reference is dropped.
    const bool hasKey = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    return hasKey ? g_settings_new(schemaId) : nullptr;
}

// Reads one string key, or gives a null string when settings is null or its schema lacks the key.
// settingsWithKey checked only one key per schema, and g_settings_get_string aborts on a key the
// schema doesn't have, so each key is checked here again.
QString stringSetting(GSettings* settings, const char* key)
{
    if (!settings)
        return {};
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    const bool hasKey = schema && g_settings_schema_has_key(schema, key);
    if (schema)
        g_settings_schema_unref(schema);
    if (!hasKey)
        return {};
    // The string is newly allocated for the caller; fromUtf8 copies it, so it is freed straight
    // after.
    gchar* value = g_settings_get_string(settings, key);
    QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

} // namespace

GioDesktopPictureSettings::GioDesktopPictureSettings(std::function<void()> onChange)
    : m_onChange(std::move(onChange))
    , m_background(settingsWithKey(backgroundSchema, "picture-uri"))
    , m_interface(settingsWithKey(interfaceSchema, "color-scheme"))
{
    // Either pointer is null when its schema or key isn't installed. The signal is connected
    // without a key name, so one handler serves all keys of a schema.
    for (GSettings* settings : {m_background, m_interface}) {
        if (settings)
            g_signal_connect(settings, "changed", G_CALLBACK(&GioDesktopPictureSettings::notify), this);
    }
}

GioDesktopPictureSettings::~GioDesktopPictureSettings()
{
    for (GSettings* settings : {m_background, m_interface}) {
        if (!settings)
            continue;
        // The handlers hold this as a bare pointer, so they go before our reference does: the
        // settings object could outlive it if something else still refers to it.
        g_signal_handlers_disconnect_by_data(settings, this);
        g_object_unref(settings);
    }
}

// The parameters follow GLib's "changed" signal: the settings, the key, then the pointer given at
// connection.
void GioDesktopPictureSettings::notify(GSettings*, const char*, GioDesktopPictureSettings* self)
{
    self->m_onChange();
}

// Missing settings read as a null string, which differs from "none", so this is true without a
// background schema; picturePath then still ends up empty because its URI is.
bool GioDesktopPictureSettings::showsPicture() const
{
    return stringSetting(m_background, "picture-options") != QLatin1String("none");
}

QString GioDesktopPictureSettings::picturePath() const
{
    if (!showsPicture())
        return {};
    const bool dark = stringSetting(m_interface, "color-scheme") == QLatin1String("prefer-dark");
    QString uri = dark ? stringSetting(m_background, "picture-uri-dark") : QString();
    if (uri.isEmpty())
        uri = stringSetting(m_background, "picture-uri");
    const QUrl url(uri);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

DesktopColours GioDesktopPictureSettings::plainColours() const
{
    if (!m_background || showsPicture())
        return {};
    DesktopColours plain{{stringSetting(m_background, "primary-color")}, Qt::Horizontal};
    const QString shading = stringSetting(m_background, "color-shading-type");
    // Every shading but "solid" takes a second colour: "horizontal" keeps the direction set above,
    // "vertical" changes it below.
    if (shading != QLatin1String("solid"))
        plain.colours.append(stringSetting(m_background, "secondary-color"));
    if (shading == QLatin1String("vertical"))
        plain.shading = Qt::Vertical;
    // A missing key reads as an empty string, which must not pass for a colour; the list may end
    // up with one entry or none.
    plain.colours.removeAll(QString());
    return plain;
}

} // namespace kolvi
