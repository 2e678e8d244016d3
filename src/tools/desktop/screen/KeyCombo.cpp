/*
 * Turns a combo string into a keysym and a modifier mask by splitting it at the plus signs.
 * parse() lower-cases the input first, because the keys of all three lookup tables are lower case;
 * the last piece is then looked up as the key and the pieces before it as modifiers. An unknown
 * word raises no error: it adds no modifier, or leaves keysym empty, so a caller has to check
 * keysym before using it.
 */
#include "tools/desktop/screen/KeyCombo.h"

#include "platform/x11/KeyModifierFlags.h"

#include <QStringList>

#include <X11/keysym.h>

namespace kolvi {

namespace {

unsigned long long modifierFor(const QString& word)
{
    static const QHash<QString, unsigned long long> flags{
        {QStringLiteral("cmd"), KeyModifierFlags::control},  {QStringLiteral("command"), KeyModifierFlags::control},
        {QStringLiteral("ctrl"), KeyModifierFlags::control}, {QStringLiteral("control"), KeyModifierFlags::control},
        {QStringLiteral("shift"), KeyModifierFlags::shift},  {QStringLiteral("option"), KeyModifierFlags::option},
        {QStringLiteral("alt"), KeyModifierFlags::option},   {QStringLiteral("super"), KeyModifierFlags::super},
        {QStringLiteral("win"), KeyModifierFlags::super},
    };
    // Zero for an unknown word is neutral in the OR that parse() does, so such a word leaves the
    // mask as it was.
    return flags.value(word, 0);
}

} // namespace

const QHash<QString, unsigned long>& KeyCombo::namedKeyCodes()
{
    // "delete" means the key that erases backwards, so it shares XK_BackSpace with "backspace";
    // XK_Delete is reached only through "forwarddelete".
    static const QHash<QString, unsigned long> table{
        {QStringLiteral("return"), XK_Return},
        {QStringLiteral("enter"), XK_Return},
        {QStringLiteral("escape"), XK_Escape},
        {QStringLiteral("esc"), XK_Escape},
        {QStringLiteral("tab"), XK_Tab},
        {QStringLiteral("space"), XK_space},
        {QStringLiteral("delete"), XK_BackSpace},
        {QStringLiteral("backspace"), XK_BackSpace},
        {QStringLiteral("forwarddelete"), XK_Delete},
        {QStringLiteral("up"), XK_Up},
        {QStringLiteral("down"), XK_Down},
        {QStringLiteral("left"), XK_Left},
        {QStringLiteral("right"), XK_Right},
        {QStringLiteral("home"), XK_Home},
        {QStringLiteral("end"), XK_End},
        {QStringLiteral("pageup"), XK_Page_Up},
        {QStringLiteral("pagedown"), XK_Page_Down},
        {QStringLiteral("f1"), XK_F1},
        {QStringLiteral("f2"), XK_F2},
        {QStringLiteral("f3"), XK_F3},
        {QStringLiteral("f4"), XK_F4},
        {QStringLiteral("f5"), XK_F5},
        {QStringLiteral("f6"), XK_F6},
        {QStringLiteral("f7"), XK_F7},
        {QStringLiteral("f8"), XK_F8},
        {QStringLiteral("f9"), XK_F9},
        {QStringLiteral("f10"), XK_F10},
        {QStringLiteral("f11"), XK_F11},
        {QStringLiteral("f12"), XK_F12},
        {QStringLiteral("0"), XK_0},
        {QStringLiteral("1"), XK_1},
        {QStringLiteral("2"), XK_2},
        {QStringLiteral("3"), XK_3},
        {QStringLiteral("4"), XK_4},
        {QStringLiteral("5"), XK_5},
        {QStringLiteral("6"), XK_6},
        {QStringLiteral("7"), XK_7},
        {QStringLiteral("8"), XK_8},
        {QStringLiteral("9"), XK_9},
    };
    return table;
}

const QHash<QString, unsigned long>& KeyCombo::letterKeyCodes()
{
    static const QHash<QString, unsigned long> table = [] {
        QHash<QString, unsigned long> letters;
        // Relies on a to z being consecutive both as characters and as keysyms: 'c' - 'a' is 2,
        // and XK_a + 2 is XK_c.
        for (char letter = 'a'; letter <= 'z'; ++letter)
            letters.insert(QString(QLatin1Char(letter)), XK_a + (letter - 'a'));
        return letters;
    }();
    return table;
}

KeyCombo KeyCombo::parse(const QString& combo)
{
    const QString lower = combo.toLower();
    QStringList pieces = lower.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    KeyCombo result;
    // takeLast() also removes the key from the list, so the loop below sees the modifiers alone:
    // "Ctrl+Shift+T" gives the key "t" and leaves "ctrl" and "shift". With no pieces, as for an
    // empty string or a lone "+", the lowered input itself becomes the name.
    result.keyName = pieces.isEmpty() ? lower : pieces.takeLast();
    for (const QString& word : pieces)
        result.modifiers |= modifierFor(word);
    if (const auto named = namedKeyCodes().constFind(result.keyName); named != namedKeyCodes().cend())
        result.keysym = *named;
    else if (const auto letter = letterKeyCodes().constFind(result.keyName); letter != letterKeyCodes().cend())
        result.keysym = *letter;
    return result;
}

} // namespace kolvi
