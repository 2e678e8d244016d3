/*
 * Registers a local object as Qt's https handler, so a link opened through the shared opener lands
 * in a list to compare and no browser starts.
 */
#include "ui/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QObject>

#include <gtest/gtest.h>

namespace kolvi {
namespace {

// Stands in for the browser the desktop would start for https addresses.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> received;

public slots:
    void openUrl(const QUrl& url) { received.append(url); }
};

TEST(DesktopUrlOpener, HandsTheAddressToTheDesktopsHandler)
{
    Browser browser;
    // Qt calls the slot by this name, so renaming openUrl breaks delivery without a compile error.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "openUrl");
    const QUrl link(QStringLiteral("https://accounts.example.com/auth?state=a%20b"));
    EXPECT_TRUE(DesktopUrlOpener::shared().open(link));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(browser.received, QList<QUrl>{link});
}

} // namespace
} // namespace kolvi

#include "DesktopUrlOpenerTest.moc"
