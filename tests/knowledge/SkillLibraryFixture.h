#pragma once

#include "app/FakeBackendAuthClient.h"
#include "core/AuthManager.h"
#include "knowledge/CatalogSkill.h"
#include "knowledge/YorbSkillStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/StoreFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace kolvi::test {

// A library skill with every optional field left out.
inline CatalogSkill catalogSkill(const QString& id, const QString& name,
                                 const QString& category = QStringLiteral("General"))
{
    return CatalogSkill{id,
                        name,
                        name + QStringLiteral(" in one line"),
                        QStringLiteral("When ") + name + QStringLiteral(" helps"),
                        QStringLiteral("Do ") + name + QStringLiteral(" well."),
                        category,
                        QStringLiteral("wand.and.stars"),
                        std::nullopt,
                        std::nullopt,
                        std::nullopt,
                        std::nullopt,
                        std::nullopt};
}

inline QByteArray skillsBody(const QList<CatalogSkill>& skills)
{
    QJsonArray array;
    for (const CatalogSkill& skill : skills)
        array.append(skill.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A loopback stand-in for the library under the proxy endpoint, an account signed in as
// ada@example.com whose access token is "access", and a skill store in a temporary folder.
class SkillLibraryFixture : public ::testing::Test {
protected:
    using Response = LoopbackHttpServer::Response;

    SkillLibraryFixture()
    {
        auth.stored = FakeBackendAuthClient::sessionFor(QStringLiteral("ada@example.com"));
        auth.report(AuthChangeEvent::signedIn, auth.stored);
    }

    QString baseURL() const { return library.baseUrl().toString(); }
    void signOut()
    {
        auth.stored.reset();
        auth.report(AuthChangeEvent::signedOut, std::nullopt);
    }
    // Waits until the library has received count requests for path.
    bool waitForRequests(const QString& path, qsizetype count)
    {
        return QTest::qWaitFor([&] { return library.requestsTo(path).size() >= count; }, 10000);
    }

    LoopbackHttpServer library;
    StoreFolder folder;
    FakeBackendAuthClient auth;
    AuthManager authManager{auth, QStringLiteral("http://127.0.0.1:1"), folder.clock};
    YorbSkillStore store{folder.path, folder.clock, folder.log};
};

} // namespace kolvi::test
