/*
 * Checks how the cursor settings are read from the store: the move of the on/off toggle from an
 * older key to the current one, and the colour with its fallback to blue. Both tests run through a
 * table, with a fresh settings environment for each row so that no stored key leaks into the next.
 */
#include "app/ShellTestEnvironment.h"
#include "companion/CompanionSettings.h"
#include "platform/AppSettings.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// Keeps an absent key apart from a stored false, which a plain boolean read would blur; the
// migration checks depend on that difference.
std::optional<bool> stored(const QString& key)
{
    const auto settings = AppSettings::open();
    return settings->contains(key) ? std::optional(settings->value(key).toBool()) : std::nullopt;
}

TEST(CompanionSettings, TheCursorToggleTakesOverTheOlderKeyOnce)
{
    struct Case {
        const char* name;
        std::optional<bool> newer;
        std::optional<bool> older;
        bool enabled;
        std::optional<bool> newerAfter;
        std::optional<bool> olderAfter;
    };
    // An older false with no newer value returns false, is written under the new key and loses its
    // old one. With both present, the newer false wins and the older true stays untouched. With
    // neither, the answer is true and nothing is written.
    const Case cases[] = {
        {"only the older key, false", std::nullopt, false, false, false, std::nullopt},
        {"only the older key, true", std::nullopt, true, true, true, std::nullopt},
        {"neither key", std::nullopt, std::nullopt, true, std::nullopt, std::nullopt},
        {"both keys: the new one wins", false, true, false, false, true},
        {"only the new key", true, std::nullopt, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        test::ShellTestEnvironment environment;
        if (c.newer)
            AppSettings::setValue(CompanionSettings::cursorEnabledKey, *c.newer);
        if (c.older)
            AppSettings::setValue(CompanionSettings::olderCursorEnabledKey, *c.older);
        EXPECT_EQ(CompanionSettings::migrateCursorToggleKey(), c.enabled) << c.name;
        EXPECT_EQ(stored(CompanionSettings::cursorEnabledKey), c.newerAfter) << c.name;
        EXPECT_EQ(stored(CompanionSettings::olderCursorEnabledKey), c.olderAfter) << c.name;
        // The next launch reads the same answer without the older key.
        EXPECT_EQ(CompanionSettings::migrateCursorToggleKey(), c.enabled) << c.name;
    }
}

TEST(CompanionSettings, TheCursorColourIsBlueUnlessAColourIsStoredByItsExactName)
{
    // Names are matched with their case, so "Green" falls back to blue as an unknown or empty name
    // does.
    const std::pair<std::optional<QString>, YorbCursorColor> cases[] = {
        {std::nullopt, YorbCursorColor::blue},       {QString(), YorbCursorColor::blue},
        {QStringLiteral("purple"), YorbCursorColor::blue}, {QStringLiteral("Green"), YorbCursorColor::blue},
        {QStringLiteral("green"), YorbCursorColor::green}, {QStringLiteral("yellow"), YorbCursorColor::yellow},
    };
    for (const auto& [text, colour] : cases) {
        test::ShellTestEnvironment environment;
        if (text)
            AppSettings::setValue(YorbCursorColor::settingsKey, *text);
        EXPECT_EQ(CompanionSettings::cursorColor(), colour) << text.value_or(QStringLiteral("(absent)")).toStdString();
    }
}

} // namespace
