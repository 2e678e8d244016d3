/*
 * Answers the tool tip wake-up delay with zero and leaves every other hint to the underlying
 * style.
 */
#include "app/InstantToolTipStyle.h"

namespace kolvi {

int InstantToolTipStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace kolvi
