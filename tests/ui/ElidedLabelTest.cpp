/*
 * Checks the text a label shows at its hinted size and at half that width, across several strings
 * and fonts.
 */
#include "ui/ElidedLabel.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace kolvi;

TEST(ElidedLabel, AtItsSizeHintTheWholeTextShowsAndNarrowerItIsCut)
{
    for (const char* text : {"Design Crit", "Resume Roaster", "WWWWWWW iiiiiii", "Grüße, Ünïcode"}) {
        for (const auto& [size, weight] : {std::pair{13, QFont::DemiBold}, {11, QFont::Normal}, {17, QFont::Bold}}) {
            SCOPED_TRACE(std::string(text) + " " + std::to_string(size));
            ElidedLabel label;
            QFont font;
            font.setPixelSize(size);
            font.setWeight(weight);
            label.setFont(font);
            label.setFullText(QString::fromUtf8(text));
            label.show();
            // The hint has to fit the full text in the font set above; one slightly too narrow
            // fails the next check.
            label.resize(label.sizeHint());
            EXPECT_EQ(label.text(), QString::fromUtf8(text));
            label.resize(label.sizeHint().width() / 2, label.height());
            // U+2026 is the single ellipsis character, so three dots would not match.
            EXPECT_TRUE(label.text().endsWith(QChar(0x2026)));
        }
    }
}
