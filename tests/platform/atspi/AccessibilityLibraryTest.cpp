/*
 * Points the accessibility library at a path that doesn't exist and uses the two classes built on
 * it. Both share the one library object, which is why its failure is reported once for them
 * together and not once for each.
 */
#include "platform/atspi/AccessibilityLibrary.h"
#include "platform/atspi/LibraryFocusedElementFinder.h"
#include "platform/atspi/LibraryUiApplications.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace kolvi;

// Without its library the accessibility reads nothing and finds accessibility unavailable, and the
// library's absence is said once, however often it is asked for.
TEST(AccessibilityLibrary, ALibraryThatCantBeOpenedLeavesAccessibilityUnavailable)
{
    QStringList console;
    AccessibilityLibrary library(QStringLiteral("/nonexistent/kolvi-accessibility.so"),
                                 [&](const QString& line) { console << line; });
    test::FakeClock clock;
    LibraryUiApplications applications(library);
    LibraryFocusedElementFinder finder(
        library, [] { return std::optional<long long>(1); }, clock);
    // Each round asks three times, twice through the applications and once through the finder, so
    // six requests must still leave a single console line.
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_TRUE(applications.running().empty());
        EXPECT_FALSE(applications.frontmost().has_value());
        const FocusedElementFinder::Lookup lookup = finder.focusedElement();
        EXPECT_EQ(lookup.status, FocusedElementFinder::accessibilityUnavailable);
        EXPECT_EQ(lookup.element, nullptr);
    }
    // The text comes from the system's own error for a missing file, so the reason is passed on
    // and not replaced by a general message.
    EXPECT_TRUE(library.loadError().contains(QLatin1String("No such file"))) << library.loadError().toStdString();
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console.first().contains(QLatin1String("Accessibility unavailable")));
    EXPECT_TRUE(console.first().contains(library.loadError()));
}
