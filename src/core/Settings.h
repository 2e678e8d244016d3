#pragma once

#include "core/Setting.h"

#include <QMetaObject>
#include <QObject>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace kolvi {

// The user's settings: the one reader and writer of the settings file. Every setting is one row of
// the table below; read it with value(), change it with setValue() (which saves at once) and follow
// it with watch(). Each call reads the file again, so whatever changed it and wherever
// $XDG_CONFIG_HOME points, the answer is the stored one.
class Settings : public QObject {
    Q_OBJECT
public:
    // The table. The keys are those the program has always stored: renaming one loses the users' values.
    // The raw value of the pointer's colour (YorbCursorColor).
    static inline const Setting<QString> cursorColor{QStringLiteral("yorbCursorColor"), QStringLiteral("blue")};
    // The companion pointer stays on screen between turns.
    static inline const Setting<bool> kolviCursorEnabled{QStringLiteral("isKolviCursorEnabled"), true,
                                                         QStringLiteral("isDorrikCursorEnabled")};
    static inline const Setting<bool> roastMode{QStringLiteral("yorbRoastModeEnabled"), false};
    static inline const Setting<bool> typedReplyInText{QStringLiteral("yorbTypedReplyInTextEnabled"), false};
    static inline const Setting<bool> dockIcon{QStringLiteral("yorbDockIconEnabled"), false};
    // Written once, never taken back.
    static inline const Setting<bool> hasCompletedOnboarding{QStringLiteral("hasCompletedOnboarding"), false};
    static inline const Setting<bool> screenContentPermission{QStringLiteral("hasScreenContentPermission"), false};
    static inline const Setting<bool> screenRecordingConfirmed{
        QStringLiteral("com.taluventpocla.hasPreviouslyConfirmedScreenRecordingPermission"), false};
    // The anonymous identity every analytics event carries; empty until the first event source makes one.
    static inline const Setting<QString> analyticsDistinctId{QStringLiteral("analyticsDistinctID"), QString()};

    // The program's settings.
    static Settings& shared();

    // On the program's settings file, wherever $XDG_CONFIG_HOME points at each call.
    using QObject::QObject;
    // On the settings file at filePath.
    explicit Settings(QString filePath, QObject* parent = nullptr);

    template <typename T> T value(const Setting<T>& setting) const
    {
        const QVariant stored = read(setting.key, setting.olderKey);
        return stored.isValid() && stored.canConvert<T>() ? stored.value<T>() : setting.fallback;
    }

    // Saves at once; valueChanged follows when the value read differs from before.
    template <typename T> void setValue(const Setting<T>& setting, const T& value)
    {
        const bool changes = this->value(setting) != value;
        write(setting.key, QVariant::fromValue(value), changes);
    }

    // Calls onChange(value) on context's thread after every change of setting made through this object.
    template <typename T, typename Handler>
    QMetaObject::Connection watch(const Setting<T>& setting, const QObject* context, Handler onChange)
    {
        return connect(this, &Settings::valueChanged, context,
                       [this, setting, onChange = std::move(onChange)](const QString& key) {
                           if (key == setting.key)
                               onChange(value(setting));
                       });
    }

signals:
    // The key whose value setValue changed.
    void valueChanged(const QString& key);

private:
    std::unique_ptr<QSettings> file() const;
    QVariant read(const QString& key, const QString& olderKey) const;
    void write(const QString& key, const QVariant& value, bool changes);

    // Empty: the program's file.
    QString m_filePath;
};

} // namespace kolvi
