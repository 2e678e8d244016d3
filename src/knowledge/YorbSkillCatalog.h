#pragma once

#include "knowledge/CatalogSkill.h"
#include "knowledge/YorbSkill.h"
#include "platform/Clock.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace kolvi {

class AuthManager;
class HttpClient;
class YorbSkillStore;

// The client of the online skill library under the proxy endpoint: listing, the review queue,
// moderation and publishing, and installing a library skill into the user's skills. Main thread
// only. A request, once started, finishes on its own even when the client goes.
class YorbSkillCatalog {
public:
    // The library's categories in the order the views offer them; "All" in front means no filter.
    static inline const QStringList categories{QStringLiteral("General"),      QStringLiteral("Coding"),
                                               QStringLiteral("Writing"),      QStringLiteral("Design"),
                                               QStringLiteral("Productivity"), QStringLiteral("Video")};
    static inline const QString allCategories = QStringLiteral("All");

    // The client's own failures. Transport failures keep the HTTP client's errors and an
    // unreadable reply fails in decodingDomain.
    static inline const QString domain = QStringLiteral("YorbSkillCatalog");
    static inline const QString decodingDomain = QStringLiteral("CatalogSkillDecoding");
    static inline const QString notStoredText =
        QStringLiteral("Couldn't save the skill on this computer, so it isn't active. Try again.");
    enum Code {
        badURL = 1,
        badServerResponse = 2,
        userAuthenticationRequired = 3,
        // A library id that can't stand as one piece of an address.
        unusableSkillID = 4,
        // The skills file couldn't take the installed skill, so nothing was installed.
        notStored = 5,
    };

    // A skill the user submits for review; every text is sent as typed.
    struct PublishDraft {
        QString name;
        QString summary;
        QString whenToUse;
        QString instructions;
        QString category;
        QString icon;
    };

    // workerBaseURL: the proxy endpoint's base address. The account supplies the token and the
    // author's address; the store receives installed skills.
    YorbSkillCatalog(QString workerBaseURL, AuthManager& authManager, YorbSkillStore& store, Clock& clock);
    ~YorbSkillCatalog();

    // The library, optionally of one category (not "All") and matching a search text (sent as
    // typed unless it is only spaces and tabs). Needs exactly status 200.
    QCoro::Task<Result<QList<CatalogSkill>>> fetchSkills(std::optional<QString> category = std::nullopt,
                                                         std::optional<QString> search = std::nullopt) const;
    // The stored copy when the library skill is already installed (on or off); else stores an
    // active copy and reports the install to the library once, in the background. A copy the
    // skills file can't take is no install: it fails with notStored and nothing is reported.
    Result<YorbSkill> install(const CatalogSkill& skill) const;
    // The skills waiting for review; any answer but 200 means the user is no moderator and fails
    // with userAuthenticationRequired.
    QCoro::Task<Result<QList<CatalogSkill>>> fetchPending() const;
    // Any 2xx status is success.
    QCoro::Task<Result<>> moderate(QString skillID, bool approve) const;
    // Any 2xx status is success. The signed-in user's e-mail address goes along as the author.
    QCoro::Task<Result<>> publish(PublishDraft draft) const;

    // An id the library sent may go into an address only when it is one safe path segment.
    static bool isUsableSkillID(const QString& id);

private:
    // What a request needs once started, so it outlives the client.
    struct Link {
        QString workerBaseURL;
        std::shared_ptr<HttpClient> http;
        QPointer<AuthManager> authManager;
    };
    static QCoro::Task<> recordInstall(Link link, QString skillID);
    static QCoro::Task<std::optional<QString>> accessToken(const Link& link);
    static QCoro::Task<Result<QList<CatalogSkill>>> fetchList(Link link, std::optional<QUrl> url);
    static QCoro::Task<Result<QList<CatalogSkill>>> fetchPendingWith(Link link);
    static QCoro::Task<Result<>> moderateWith(Link link, QString skillID, bool approve);
    static QCoro::Task<Result<>> publishWith(Link link, PublishDraft draft, std::optional<QString> author);

    Link m_link;
    YorbSkillStore& m_store;
    Clock& m_clock;
};

} // namespace kolvi
