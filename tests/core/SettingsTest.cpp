#include "core/Settings.h"
#include "app/ShellTestEnvironment.h"
#include "platform/AppPaths.h"
#include "platform/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

std::optional<bool> stored(const QString& key)
{
    const auto settings = AppSettings::open();
    return settings->contains(key) ? std::optional(settings->value(key).toBool()) : std::nullopt;
}

const Setting<bool>* const toggles[] = {
    &Settings::kolviCursorEnabled,       &Settings::roastMode,
    &Settings::typedReplyInText,         &Settings::dockIcon,
    &Settings::hasCompletedOnboarding,   &Settings::screenContentPermission,
    &Settings::screenRecordingConfirmed,
};

TEST(Settings, NothingStoredReadsEveryDefaultAndWritesNothing)
{
    test::ShellTestEnvironment environment;
    Settings settings;
    for (const Setting<bool>* toggle : toggles)
        EXPECT_EQ(settings.value(*toggle), toggle == &Settings::kolviCursorEnabled) << toggle->key.toStdString();
    EXPECT_EQ(settings.value(Settings::cursorColor), QStringLiteral("blue"));
    EXPECT_EQ(settings.value(Settings::analyticsDistinctId), QString());
    EXPECT_TRUE(AppSettings::open()->allKeys().isEmpty());
}

// The file as the program has always written it: every value in it must still read after an update.
TEST(Settings, AnExistingUsersFileStillReads)
{
    test::ShellTestEnvironment environment;
    ASSERT_TRUE(QDir().mkpath(AppPaths::configDir()));
    QFile file(AppPaths::configDir() + QStringLiteral("/Kolvi.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\n"
               "analyticsDistinctID=5C4B7E0A-1F1E-4C1B-9B7A-0D6F3E2A9C11\n"
               "com.taluventpocla.hasPreviouslyConfirmedScreenRecordingPermission=true\n"
               "hasCompletedOnboarding=true\n"
               "hasScreenContentPermission=true\n"
               "isKolviCursorEnabled=false\n"
               "yorbCursorColor=yellow\n"
               "yorbDockIconEnabled=true\n"
               "yorbRoastModeEnabled=true\n"
               "yorbTypedReplyInTextEnabled=true\n");
    file.close();

    Settings settings;
    for (const Setting<bool>* toggle : toggles)
        EXPECT_EQ(settings.value(*toggle), toggle != &Settings::kolviCursorEnabled) << toggle->key.toStdString();
    EXPECT_EQ(settings.value(Settings::cursorColor), QStringLiteral("yellow"));
    EXPECT_EQ(settings.value(Settings::analyticsDistinctId), QStringLiteral("5C4B7E0A-1F1E-4C1B-9B7A-0D6F3E2A9C11"));
}

TEST(Settings, EverySetterSavesAndAnnouncesOnlyItsOwnKeyOnlyWhenTheValueChanges)
{
    test::ShellTestEnvironment environment;
    Settings settings;
    QSignalSpy changes(&settings, &Settings::valueChanged);
    for (const Setting<bool>* toggle : toggles) {
        SCOPED_TRACE(toggle->key.toStdString());
        QList<bool> seen;
        const auto watch = settings.watch(*toggle, &settings, [&](bool value) { seen.append(value); });
        changes.clear();
        const bool flipped = !toggle->fallback;

        settings.setValue(*toggle, flipped);
        EXPECT_EQ(stored(toggle->key), flipped);
        EXPECT_EQ(settings.value(*toggle), flipped);
        settings.setValue(*toggle, flipped);
        // The default set explicitly is saved too, so a later change of the default leaves the user's choice.
        settings.setValue(*toggle, toggle->fallback);
        EXPECT_EQ(stored(toggle->key), toggle->fallback);

        ASSERT_EQ(changes.size(), 2);
        EXPECT_EQ(changes[0][0].toString(), toggle->key);
        EXPECT_EQ(changes[1][0].toString(), toggle->key);
        EXPECT_EQ(seen, (QList<bool>{flipped, toggle->fallback}));
        QObject::disconnect(watch);
    }

    // Watching one key hears nothing of another.
    int colourChanges = 0;
    settings.watch(Settings::cursorColor, &settings, [&](const QString&) { ++colourChanges; });
    settings.setValue(Settings::roastMode, true);
    EXPECT_EQ(colourChanges, 0);
    settings.setValue(Settings::cursorColor, QStringLiteral("green"));
    EXPECT_EQ(colourChanges, 1);
    EXPECT_EQ(AppSettings::open()->value(Settings::cursorColor.key).toString(), QStringLiteral("green"));
    EXPECT_EQ(Settings().value(Settings::cursorColor), QStringLiteral("green")) << "read back by a new run";
}

TEST(Settings, SettingsOnAFileOfTheirOwnLeaveTheProgramsFileAlone)
{
    test::ShellTestEnvironment environment;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("own.conf"));
    Settings own(path);
    own.setValue(Settings::roastMode, true);
    EXPECT_TRUE(Settings(path).value(Settings::roastMode)) << "read back from the same file";
    EXPECT_FALSE(Settings().value(Settings::roastMode));
    EXPECT_TRUE(AppSettings::open()->allKeys().isEmpty());
}

TEST(Settings, TheCursorToggleTakesOverTheOlderKeyOnce)
{
    struct Case {
        const char* name;
        std::optional<bool> newer;
        std::optional<bool> older;
        bool enabled;
        std::optional<bool> newerAfter;
        std::optional<bool> olderAfter;
    };
    const Case cases[] = {
        {"only the older key, false", std::nullopt, false, false, false, std::nullopt},
        {"only the older key, true", std::nullopt, true, true, true, std::nullopt},
        {"neither key", std::nullopt, std::nullopt, true, std::nullopt, std::nullopt},
        {"both keys: the new one wins", false, true, false, false, true},
        {"only the new key", true, std::nullopt, true, true, std::nullopt},
    };
    const Setting<bool>& toggle = Settings::kolviCursorEnabled;
    for (const Case& c : cases) {
        test::ShellTestEnvironment environment;
        if (c.newer)
            AppSettings::setValue(toggle.key, *c.newer);
        if (c.older)
            AppSettings::setValue(toggle.olderKey, *c.older);
        EXPECT_EQ(Settings().value(toggle), c.enabled) << c.name;
        EXPECT_EQ(stored(toggle.key), c.newerAfter) << c.name;
        EXPECT_EQ(stored(toggle.olderKey), c.olderAfter) << c.name;
        // The next launch reads the same answer without the older key.
        EXPECT_EQ(Settings().value(toggle), c.enabled) << c.name;
    }
}

} // namespace
