/*
 * Gives typed access to the companion's stored settings, a thin layer over AppSettings that keeps
 * no copy of its own. Only the cursor toggle does more than one read or write, since its value may
 * still sit under an older key.
 */
#include "companion/CompanionSettings.h"

#include "platform/AppSettings.h"

namespace kolvi {

YorbCursorColor CompanionSettings::cursorColor()
{
    return YorbCursorColor::current();
}

void CompanionSettings::setCursorColor(YorbCursorColor color)
{
    AppSettings::setValue(YorbCursorColor::settingsKey, color.rawValue());
}

bool CompanionSettings::migrateCursorToggleKey()
{
    const auto settings = AppSettings::open();
    // The current key wins even when it holds false, and an older key beside it then stays
    // untouched.
    if (settings->contains(cursorEnabledKey))
        return settings->value(cursorEnabledKey).toBool();
    if (!settings->contains(olderCursorEnabledKey))
        return true;
    const bool enabled = settings->value(olderCursorEnabledKey).toBool();
    // The new key is written before the older one goes, so the choice is never without a key. An
    // older false is stored as false, and the next call returns at the first check.
    settings->setValue(cursorEnabledKey, enabled);
    settings->remove(olderCursorEnabledKey);
    return enabled;
}

bool CompanionSettings::roastMode()
{
    return AppSettings::boolValue(roastModeKey);
}

bool CompanionSettings::typedReplyInText()
{
    return AppSettings::boolValue(typedReplyInTextKey);
}

bool CompanionSettings::dockIcon()
{
    return AppSettings::boolValue(dockIconKey);
}

bool CompanionSettings::hasCompletedOnboarding()
{
    return AppSettings::boolValue(hasCompletedOnboardingKey);
}

void CompanionSettings::storeOnboardingCompleted()
{
    AppSettings::setValue(hasCompletedOnboardingKey, true);
}

bool CompanionSettings::storedScreenContentPermission()
{
    return AppSettings::boolValue(screenContentPermissionKey);
}

void CompanionSettings::storeScreenContentPermission()
{
    AppSettings::setValue(screenContentPermissionKey, true);
}

void CompanionSettings::storeScreenRecordingConfirmed()
{
    AppSettings::setValue(screenRecordingConfirmedKey, true);
}

} // namespace kolvi
