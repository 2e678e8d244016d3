/*
 * Defines the shared colours through one macro that writes an accessor for each, returning a
 * reference to a colour that lives until the program ends.
 */
#include "ui/YorbPalette.h"

#include "ui/HexColor.h"

namespace kolvi {

// A function-local static is initialised on the first call, and safely so when threads race. This
// also lets one colour be defined by calling another, as accent does with royalBlue(), without
// depending on the order in which globals are set up.
#define KOLVI_PALETTE_COLOR(member, value)                                                                             \
    const QColor& YorbPalette::member()                                                                                \
    {                                                                                                                  \
        static const QColor color = value;                                                                             \
        return color;                                                                                                  \
    }

// accent and accentLight copy their source colour, so a change to royalBlue or blue carries over
// to them.
KOLVI_PALETTE_COLOR(white, QColor(Qt::white))
KOLVI_PALETTE_COLOR(skyBlue, HexColor::fromHex(u"#60a5fa"))
KOLVI_PALETTE_COLOR(blue, HexColor::fromHex(u"#3b82f6"))
KOLVI_PALETTE_COLOR(royalBlue, HexColor::fromHex(u"#2563eb"))
KOLVI_PALETTE_COLOR(accent, royalBlue())
KOLVI_PALETTE_COLOR(accentLight, blue())
KOLVI_PALETTE_COLOR(coral, HexColor::fromHex(u"#FF6369"))
KOLVI_PALETTE_COLOR(mint, HexColor::fromHex(u"#34D399"))
KOLVI_PALETTE_COLOR(amber, HexColor::fromHex(u"#FFB224"))
KOLVI_PALETTE_COLOR(brightBlue, HexColor::fromHex(u"#3380FF"))
KOLVI_PALETTE_COLOR(violet, HexColor::fromHex(u"#8F46EB"))
KOLVI_PALETTE_COLOR(pink, HexColor::fromHex(u"#E84D9E"))
KOLVI_PALETTE_COLOR(orange, HexColor::fromHex(u"#FF9500"))

#undef KOLVI_PALETTE_COLOR

} // namespace kolvi
