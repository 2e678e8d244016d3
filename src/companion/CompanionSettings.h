#pragma once

#include "ui/YorbCursorColor.h"

#include <QString>

namespace kolvi {

// The companion's keys in the user's settings: read at construction and by start, written by the
// few operations that change them.
class CompanionSettings {
public:
    static inline const QString cursorEnabledKey = QStringLiteral("isKolviCursorEnabled");
    // The older name of cursorEnabledKey, taken over once.
    static inline const QString olderCursorEnabledKey = QStringLiteral("isDorrikCursorEnabled");
    static inline const QString roastModeKey = QStringLiteral("yorbRoastModeEnabled");
    static inline const QString typedReplyInTextKey = QStringLiteral("yorbTypedReplyInTextEnabled");
    static inline const QString dockIconKey = QStringLiteral("yorbDockIconEnabled");
    static inline const QString hasCompletedOnboardingKey = QStringLiteral("hasCompletedOnboarding");
    static inline const QString screenContentPermissionKey = QStringLiteral("hasScreenContentPermission");
    static inline const QString screenRecordingConfirmedKey =
        QStringLiteral("com.taluventpocla.hasPreviouslyConfirmedScreenRecordingPermission");

    // Blue unless a colour's exact raw value is stored.
    static YorbCursorColor cursorColor();
    static void setCursorColor(YorbCursorColor color);

    // The stored cursor toggle. When only the older key holds a value it moves to the new key and
    // the older key goes; with neither, true and nothing written.
    static bool migrateCursorToggleKey();

    static bool roastMode();
    static bool typedReplyInText();
    static bool dockIcon();
    static bool hasCompletedOnboarding();
    // Written once, never taken back.
    static void storeOnboardingCompleted();
    static bool storedScreenContentPermission();
    static void storeScreenContentPermission();
    static void storeScreenRecordingConfirmed();
};

} // namespace kolvi
