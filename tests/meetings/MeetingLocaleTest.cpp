/*
 * Checks which supported locale is chosen for a meeting, one table row per test. The rows fix the
 * order of preference: the current locale itself, its language, the preferred languages in turn,
 * English, then the first one supported.
 */
#include "meetings/MeetingLocale.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct LocaleCase {
    const char* name;
    QStringList supported;
    QString current;
    QStringList preferred;
    QString expected; // empty: none
};

class LocaleTable : public ::testing::TestWithParam<LocaleCase> { };

} // namespace

TEST_P(LocaleTable, ChoosesTheClosestSupportedLocale)
{
    QList<QLocale> supported;
    for (const QString& name : GetParam().supported)
        supported << QLocale(name);
    const auto chosen = MeetingLocale::resolve(supported, QLocale(GetParam().current), GetParam().preferred);
    // An empty expectation stands for no choice at all, which happens when nothing is supported.
    if (GetParam().expected.isEmpty()) {
        EXPECT_FALSE(chosen);
        return;
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name(), GetParam().expected);
}

// With pt-BR, fr-CA and it preferred, Portuguese has no match and French comes next, so fr_FR wins
// although it_IT is listed earlier. Row names become test names, hence letters and underscores
// only.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTable,
    ::testing::Values(
        LocaleCase{"current_locale_itself", {"en_US", "en_GB"}, "en_GB", {}, "en_GB"},
        LocaleCase{"current_language", {"en_US", "de_DE"}, "de_CH", {}, "de_DE"},
        LocaleCase{
            "preferred_language_in_order", {"en_US", "it_IT", "fr_FR"}, "ja_JP", {"pt-BR", "fr-CA", "it"}, "fr_FR"},
        LocaleCase{"english_when_nothing_else_fits", {"de_DE", "en_GB", "en_US"}, "ja_JP", {"pt-BR"}, "en_GB"},
        LocaleCase{"first_without_english", {"de_DE", "fr_FR"}, "ja_JP", {"pt-BR"}, "de_DE"},
        LocaleCase{"what_the_engine_offers_here", {"en_US"}, "de_DE", {"de-DE"}, "en_US"},
        LocaleCase{"nothing_supported", {}, "en_US", {"en-US"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });
