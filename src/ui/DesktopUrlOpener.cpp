/*
 * Hands a URL to the desktop's handler and passes back Qt's answer on whether that succeeded.
 */
#include "ui/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace kolvi {

DesktopUrlOpener& DesktopUrlOpener::shared()
{
    static DesktopUrlOpener opener;
    return opener;
}

bool DesktopUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace kolvi
