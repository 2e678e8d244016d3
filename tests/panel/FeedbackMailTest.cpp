/*
 * Checks the text of the feedback mail and the mailto link that carries it. The first test
 * compares the body's exact layout, then feeds small os-release files from a temporary folder to
 * the system name reader. The second puts a support address into the process environment, has
 * AppConfig take it in, and reads the resulting link back from a recording opener.
 */
#include "panel/FeedbackMail.h"
#include "app/ShellTestEnvironment.h"
#include "platform/AppConfig.h"
#include "tools/RecordingUrlOpener.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace kolvi::test {
namespace {

// Each call overwrites the same file, since WriteOnly truncates it. The QFile closes as it goes
// out of scope, so the contents are on disk before the caller uses the path.
QString osRelease(const QTemporaryDir& folder, const QByteArray& contents)
{
    QString path = folder.filePath(QStringLiteral("os-release"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return path;
}

TEST(FeedbackMail, TheBodyEndsWithTheVersionTheBuildAndTheSystem)
{
    const QString dashes(14, QChar(0x2014));
    EXPECT_EQ(FeedbackMail::body(
                  {QStringLiteral("1.4.2"), QStringLiteral("87"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")}),
              QStringLiteral("\n\n") + dashes
                  + QStringLiteral("\nKolvi 1.4.2 (build 87)\nDebian GNU/Linux 12 (bookworm)"));

    QTemporaryDir folder;
    struct Case {
        QByteArray contents;
        QString name;
    };
    // NAME is no fallback for a PRETTY_NAME that is absent: NAME=Gentoo still gives "unknown", and
    // so does an empty quoted value.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME=Arch\\ Linux\n", "Arch Linux"},
        {"PRETTY_NAME=''\n", "unknown"},
        {"NAME=Gentoo\n", "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedbackMail::systemName(osRelease(folder, c.contents)), c.name) << c.contents.constData();
    EXPECT_EQ(FeedbackMail::systemName(folder.filePath(QStringLiteral("missing"))), QStringLiteral("unknown"));
}

TEST(FeedbackMail, TheMailGoesToTheSupportAddressWithItsSubjectAndBodyEncoded)
{
    ShellTestEnvironment environment;
    RecordingUrlOpener mail;
    qputenv("KOLVI_SupportEmail", "help@kolvi.example");
    // The variable counts only once it is taken in, so each change of address goes qputenv,
    // takeEnvironment, then open.
    AppConfig::takeEnvironment();
    FeedbackMail::openFeedbackMail(FeedbackMail::subject, mail);
    ASSERT_EQ(mail.opened.size(), 1);
    const QUrl link = mail.opened.first();
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), QStringLiteral("help@kolvi.example"));
    const QByteArray encoded = link.toEncoded();
    // The dash goes out as its three UTF-8 bytes and a space as %20, because mailto links do not
    // read + as a space.
    EXPECT_TRUE(encoded.contains("subject=Kolvi%20%E2%80%94%20feedback")) << encoded.constData();
    EXPECT_TRUE(encoded.contains("body=%0A%0A%E2%80%94")) << "line breaks and dashes are encoded";
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), FeedbackMail::subject);
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).contains(QStringLiteral("\nKolvi ")));

    // An address that would add recipients or headers of its own opens nothing.
    for (const char* address : {"", "help@kolvi.example?cc=all@example.com", "a@b.example,c@d.example", "nobody"}) {
        qputenv("KOLVI_SupportEmail", address);
        AppConfig::takeEnvironment();
        FeedbackMail::openFeedbackMail(FeedbackMail::subject, mail);
        // The opener is kept through the loop and still holds the first link, so a refused address
        // leaves the count at 1.
        EXPECT_EQ(mail.opened.size(), 1) << address;
    }
    AppConfig::takeEnvironment();
}

} // namespace
} // namespace kolvi::test
