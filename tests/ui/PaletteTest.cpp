/*
 * Checks how colours are read from hex text, three fixed palette values, and how the cursor colour
 * is looked up in the settings. The hex and palette cases need no setup. The cursor cases first
 * build a ShellTestEnvironment, write raw text under Settings::cursorColor.key and then read it
 * back through YorbCursorColor::current(), which is expected to fall back to blue for text it does
 * not recognise.
 */
#include "app/ShellTestEnvironment.h"
#include "core/Settings.h"
#include "platform/AppSettings.h"
#include "ui/HexColor.h"
#include "ui/YorbCursorColor.h"
#include "ui/YorbPalette.h"

#include <gtest/gtest.h>

using namespace kolvi;

TEST(HexColor, ReadsLikeTheScannerDoes)
{
    struct Case {
        const char16_t* text;
        int red, green, blue;
    };
    // The digits are read as one number and the low 24 bits split into channels: fff is 0x000FFF,
    // giving 0, 15, 255, and 12zz stops at 0x12, which is 18 in blue.
    const Case cases[] = {
        {u"  #60a5fa\n", 96, 165, 250}, // trimmed
        {u"60a5fa", 96, 165, 250},
        {u"##2563eb", 0x25, 0x63, 0xeb}, // every '#' removed
        {u"#fff", 0, 15, 255}, // not expanded: 0xFFF
        {u"#80FF6369", 0xFF, 0x63, 0x69}, // last six digits, no opacity
        {u"zz", 0, 0, 0},
        {u"", 0, 0, 0},
        {u"12zz", 0, 0, 18}, // scan stops at the first non-digit
        {u"0x2563eb", 0x25, 0x63, 0xeb}, // scanner's prefix
        {u"#60 a5fa", 0, 0, 0x60},
        {u"ffffffffffffffffffff", 255, 255, 255}, // overflow saturates
    };
    for (const Case& c : cases) {
        const QColor color = HexColor::fromHex(QStringView(c.text));
        EXPECT_EQ(color, QColor(c.red, c.green, c.blue)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(YorbPalette, AccentsFollowTheirBaseColours)
{
    EXPECT_EQ(YorbPalette::accent(), QColor(0x25, 0x63, 0xeb));
    EXPECT_EQ(YorbPalette::accentLight(), QColor(0x3b, 0x82, 0xf6));
    EXPECT_EQ(YorbPalette::coral(), QColor(0xFF, 0x63, 0x69));
}

TEST(YorbCursorColor, CurrentReadsTheStoredRawValueExactly)
{
    test::ShellTestEnvironment environment;
    EXPECT_EQ(YorbCursorColor::current(), YorbCursorColor::blue); // nothing stored
    const std::pair<const char*, YorbCursorColor::Case> cases[] = {
        {"green", YorbCursorColor::green},
        {"Green", YorbCursorColor::blue},
        {"purple", YorbCursorColor::blue},
        {"red", YorbCursorColor::red},
    };
    for (const auto& [stored, expected] : cases) {
        AppSettings::setValue(Settings::cursorColor.key, QString::fromLatin1(stored));
        EXPECT_EQ(YorbCursorColor::current(), expected) << stored;
    }
    // Unlike the hex text above, a raw value is not trimmed, so one leading space makes it no
    // match.
    EXPECT_FALSE(YorbCursorColor::fromRawValue(QStringLiteral(" red")).has_value());
    // QColor keeps 16 bits a channel, so the expected colour is built from the same fractions; 0.3
    // rounded to 8 bits first would compare unequal.
    EXPECT_EQ(YorbCursorColor(YorbCursorColor::green).color(), QColor::fromRgbF(0.3f, 0.82f, 0.52f));
}

TEST(YorbCursorColor, TheCursorColourIsBlueUnlessAColourIsStoredByItsExactName)
{
    const std::pair<std::optional<QString>, YorbCursorColor> cases[] = {
        {std::nullopt, YorbCursorColor::blue},
        {QString(), YorbCursorColor::blue},
        {QStringLiteral("purple"), YorbCursorColor::blue},
        {QStringLiteral("Green"), YorbCursorColor::blue},
        {QStringLiteral("green"), YorbCursorColor::green},
        {QStringLiteral("yellow"), YorbCursorColor::yellow},
    };
    for (const auto& [text, colour] : cases) {
        test::ShellTestEnvironment environment;
        // Absent and empty are separate cases: nullopt leaves the key unwritten, while QString()
        // is stored.
        if (text)
            AppSettings::setValue(Settings::cursorColor.key, *text);
        EXPECT_EQ(YorbCursorColor::current(), colour) << text.value_or(QStringLiteral("(absent)")).toStdString();
    }
}
