#pragma once

#include <QString>

namespace kolvi::test {

// Facilities of the headless test desktop that scripts/test starts. A test that needs one calls
// requireFacility(): under scripts/test (KOLVI_TEST_DESKTOP=1) a missing facility is a failure with a
// clear message; run by hand outside it, the test is skipped.
enum class Facility { Display, SessionBus, Keyring, Accessibility, Audio };

// Empty when the facility is there, else why not.
QString missingReason(Facility facility);
bool underTestDesktop();

} // namespace kolvi::test

// Use at the top of a TEST body.
#define KOLVI_REQUIRE(facility)                                                                                        \
    do {                                                                                                               \
        const QString kolviMissing = ::kolvi::test::missingReason(::kolvi::test::Facility::facility);                  \
        if (!kolviMissing.isEmpty()) {                                                                                 \
            if (::kolvi::test::underTestDesktop())                                                                     \
                FAIL() << "test desktop lacks " #facility ": " << kolviMissing.toStdString();                          \
            GTEST_SKIP() << "needs " #facility " (run under scripts/test): " << kolviMissing.toStdString();            \
        }                                                                                                              \
    } while (0)
