#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace kolvi {

class UrlOpener;

// The pre-filled mail to the support address (a deployment value) that the settings page's
// contact row opens in the user's mail program; its body ends with the program's version and build
// and the system's name.
class FeedbackMail {
public:
    static inline const QString subject = QStringLiteral("Kolvi — feedback");
    static inline const QString unknown = QStringLiteral("unknown");

    // What the body reports; each "unknown" when it can't be read.
    struct Build {
        QString version;
        QString buildNumber;
        QString systemName;
    };
    static Build currentBuild(const QString& osReleasePath = QStringLiteral("/etc/os-release"));
    // The system's pretty name from an os-release file, else "unknown".
    static QString systemName(const QString& osReleasePath);

    // Two empty lines, a line of dashes, "Kolvi <version> (build <build>)" and the system's name.
    static QString body(const Build& build);
    // "mailto:" and the address with the subject and the body percent-encoded; none for an address
    // that is not one plain mail address.
    static std::optional<QUrl> mailLink(const QString& address, const QString& subject, const QString& body);

    // Builds the mail to the configured support address and hands it to opener, the desktop's mail
    // program in the program; nothing happens when no usable address is configured.
    static void openFeedbackMail(const QString& subject, UrlOpener& opener);
};

} // namespace kolvi
