/*
 * Builds the fixed list of capabilities, each with an icon name, a title, a blurb and a spoken
 * line. item() makes one entry, and capabilityShowcaseItems() assembles them on its first call and
 * returns the same list from then on. One blurb takes its key chord from the keyboard shortcut
 * hints.
 */
#include "overlay/headsup/CapabilityShowcaseItem.h"

#include "overlay/headsup/KeyboardShortcutHint.h"

namespace kolvi {

namespace {

// The id is random and differs from run to run, so it can't identify an entry in anything saved.
// Icon names are read as Latin-1, so they have to stay within it.
CapabilityShowcaseItem item(const char* icon, const QString& title, const QString& blurb, const QString& spokenLine)
{
    return CapabilityShowcaseItem{QUuid::createUuid(), QString::fromLatin1(icon), title, blurb, spokenLine};
}

} // namespace

const QList<CapabilityShowcaseItem>& capabilityShowcaseItems()
{
    // Built once, so ids and references stay valid for the rest of the run. The dictation blurb
    // puts the chord of the second hint, index 1, in place of %1: there must be at least two
    // hints, and reordering them changes the chord shown. The spoken line beside it names shift
    // and control in fixed words, so a new chord has to be written there by hand.
    static const QList<CapabilityShowcaseItem> items{
        item("rectangle.on.rectangle", QStringLiteral("See your screen"),
             QStringLiteral("Ask about anything you're looking at"),
             QStringLiteral("I can see whatever's on your screen — ask me about an error, a web page, anything you're "
                            "looking at. Hold alt and drag a box to point me at just one part of it.")),
        item("scribble.variable", QStringLiteral("Draw on your screen"),
             QStringLiteral("Circles, arrows and marks on what I mean"),
             QStringLiteral("And I don't just describe things — I draw right on your screen. I'll circle the button I "
                            "mean, box a panel, or draw an arrow from a clip to exactly where it goes.")),
        item("hand.point.up.left.fill", QStringLiteral("Walk you through it"),
             QStringLiteral("Step by step, at your pace"),
             QStringLiteral("If you'd rather do it yourself, I'll guide you click by click — one step at a time, "
                            "waiting for you before I move on.")),
        item("macwindow.on.rectangle", QStringLiteral("Do things for you"),
             QStringLiteral("Apps, music, files, calendar"),
             QStringLiteral("I can drive your computer and your apps — open Spotify, tidy your files, or put something "
                            "in your calendar.")),
        item("text.cursor", QStringLiteral("Dictate anywhere"),
             QStringLiteral("Hold %1 and I type what you say").arg(keyboardShortcutHints().at(1).chord),
             QStringLiteral("Hold shift and control in any text field, and I'll type out what you say, cleaned up.")),
        item("sparkles", QStringLiteral("Handle whole tasks"), QStringLiteral("Multi-step jobs, saved as agents"),
             QStringLiteral("Give me a goal and I'll work through it step by step, then save it as an agent so you can "
                            "pick it back up later.")),
        item("brain", QStringLiteral("Remember & learn"), QStringLiteral("Memory and reusable Skills"),
             QStringLiteral("I remember what matters to you, and you can teach me new skills any time.")),
        item("flame.fill", QStringLiteral("Roast you, if you want"),
             QStringLiteral("Turn on roast mode, or just say roast me"),
             QStringLiteral("And if you're feeling brave, turn on roast mode in settings — or just say roast me — and "
                            "I'll help you while being absolutely merciless about your code.")),
    };
    return items;
}

} // namespace kolvi
