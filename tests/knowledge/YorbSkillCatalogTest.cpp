/*
 * Runs the skill catalog against a loopback HTTP server, with a store that writes to a test
 * folder. Each test sets the replies of the routes first, lets the catalog calls run to their end
 * with finish(), and then compares the results, the requests the server recorded and the stored
 * skills. install() gives its result at once while its report to the server travels separately, so
 * a test waits for that request with waitForRequests() before it reads the record. Sign-in state,
 * store and clock are shared between fixture and catalog, which is how a test makes a call fail
 * without touching the catalog itself.
 */
#include "knowledge/YorbSkillCatalog.h"

#include "knowledge/SkillLibraryFixture.h"
#include "platform/HttpClient.h"
#include "support/FinishTask.h"

#include <QJsonObject>

namespace kolvi::test {
namespace {

using Code = YorbSkillCatalog::Code;

class YorbSkillCatalogTest : public SkillLibraryFixture {
protected:
    // Built on the fixture's own manager, store and clock, so signing out, blocking writes or
    // reading the store in a test acts on the same objects the catalog uses. The base class is
    // constructed first, so they exist by the time this member takes them.
    YorbSkillCatalog catalog{baseURL(), authManager, store, folder.clock};

    // Compares domain and code and leaves the message aside. isFailure() stands first so that
    // error() is not read from a success.
    static bool failedWith(const Result<QList<CatalogSkill>>& result, const QString& domain, int code)
    {
        return result.isFailure() && result.error().domain == domain && result.error().code == code;
    }
    // The same check for calls that return no value, such as moderate and publish.
    static bool failedWith(const Result<>& result, const QString& domain, int code)
    {
        return result.isFailure() && result.error().domain == domain && result.error().code == code;
    }
};

// Checks the exact target on the wire, because the encoding of the query is part of what the
// catalog promises. The server's answer plays no part beyond being a readable empty list.
TEST_F(YorbSkillCatalogTest, AListRequestCarriesTheCategoryAndTheSearchAsTyped)
{
    library.route("GET", "/skills", Response::json(200, "[]"));
    struct Case {
        std::optional<QString> category;
        std::optional<QString> search;
        QByteArray target;
    };
    // The category is left out when absent or exactly "All"; the lower-case "all" is sent like any
    // other name. A search that is empty or holds just spaces and tabs is left out, while a lone
    // line break is sent as %0A. Whatever is sent stays untrimmed, so " word" becomes %20word.
    // Characters with a meaning in a query are escaped: "c++ & #1=x" must not end at the & or the
    // #, nor have its plus signs read as spaces.
    const QList<Case> cases{
        {std::nullopt, std::nullopt, "/skills"},
        {QStringLiteral("All"), QString(), "/skills"},
        {QStringLiteral("Coding"), QStringLiteral(" word"), "/skills?category=Coding&q=%20word"},
        {QStringLiteral("All"), QStringLiteral("  \t "), "/skills"},
        {std::nullopt, QStringLiteral("\n"), "/skills?q=%0A"},
        {QStringLiteral("Design"), QStringLiteral("c++ & #1=x"), "/skills?category=Design&q=c%2B%2B%20%26%20%231%3Dx"},
        {QStringLiteral("all"), std::nullopt, "/skills?category=all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // Without this, value(0) below would still be the request of the first case.
        library.clearRequests();
        ASSERT_TRUE(finish(catalog.fetchSkills(c.category, c.search)).isSuccess());
        // value(0) yields an empty request when nothing was recorded, so a missing request shows
        // up as failed comparisons and not as an index out of range.
        const LoopbackHttpServer::Request request = library.requests().value(0);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, c.target);
        // The open list goes out without a token, although the same fixture has one to send on the
        // authorized routes.
        EXPECT_TRUE(request.header("Authorization").isEmpty());
        if (c.target.contains("q=")) {
            // Decoding must give back the search exactly as typed. The dereference holds because
            // each case whose target contains "q=" also has a search.
            EXPECT_EQ(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), *c.search);
        }
    }
}

// Reading and writing routes differ in what counts as success: the two lists take 200 alone, since
// they need a body to read, while moderate and publish also take 201 and 204. Each status goes
// through all four calls so that a change to one route's rule shows up here.
TEST_F(YorbSkillCatalogTest, EachRouteAcceptsItsOwnStatuses)
{
    Response dropped;
    dropped.dropConnection = true;
    const CatalogSkill skill = catalogSkill(QStringLiteral("s-1"), QStringLiteral("Roaster"));
    const YorbSkillCatalog::PublishDraft draft{
        QStringLiteral("Mine"),          {}, {}, QStringLiteral("Go"), QStringLiteral("General"),
        QStringLiteral("wand.and.stars")};
    struct Case {
        // Zero is no HTTP status; it selects the dropped connection below.
        int status; // 0: no answer
        bool listAccepted;
        bool writeAccepted; // moderate and publish
    };
    const QList<Case> cases{{200, true, true},   {201, false, true},  {204, false, true},
                            {401, false, false}, {500, false, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A 204 is sent with an empty body. The other answered statuses carry a readable list even
        // when they are failures, so a refused list can be put down to its status and not to its
        // body.
        const Response reply = c.status == 0 ? dropped
            : c.status == 204                ? Response::text(204, {})
                                             : Response::json(c.status, skillsBody({skill}));
        // Routes are set by method and path together, so GET and POST on /skills are two separate
        // entries.
        for (const char* path : {"/skills", "/skills/pending"})
            library.route("GET", path, reply);
        for (const char* path : {"/skills", "/skills/s-1/moderate"})
            library.route("POST", path, reply);

        const auto list = finish(catalog.fetchSkills());
        const auto pending = finish(catalog.fetchPending());
        const Result<> moderated = finish(catalog.moderate(skill.id, true));
        const Result<> published = finish(catalog.publish(draft));

        EXPECT_EQ(list.isSuccess(), c.listAccepted);
        EXPECT_EQ(pending.isSuccess(), c.listAccepted);
        if (c.listAccepted) {
            // Comparing the whole skill also covers the way from JSON back to a CatalogSkill,
            // since the body was made from this same object.
            EXPECT_EQ(list.value(), QList<CatalogSkill>{skill});
        }
        EXPECT_EQ(moderated.isSuccess(), c.writeAccepted);
        EXPECT_EQ(published.isSuccess(), c.writeAccepted);
        // This branch has to come first: status 0 also has writeAccepted false, and would
        // otherwise be held to the catalog's own domain and codes.
        if (c.status == 0) {
            // A failure of the connection is passed on as the HTTP client words it.
            for (const Error& error : {list.error(), pending.error(), moderated.error(), published.error()})
                EXPECT_EQ(error.domain, HttpClient::transportDomain);
        } else if (!c.writeAccepted) {
            EXPECT_TRUE(failedWith(list, YorbSkillCatalog::domain, Code::badServerResponse));
            // The pending list reports each refused status as missing authorization, a 500 as much
            // as a 401, where the public list says badServerResponse for both. Callers that ask
            // the user to sign in depend on this difference.
            EXPECT_TRUE(failedWith(pending, YorbSkillCatalog::domain, Code::userAuthenticationRequired));
            EXPECT_TRUE(failedWith(moderated, YorbSkillCatalog::domain, Code::badServerResponse));
            EXPECT_TRUE(failedWith(published, YorbSkillCatalog::domain, Code::badServerResponse));
        } else if (!c.listAccepted) {
            // Reached for 201 and 204, where the writes succeed but a list is still refused.
            EXPECT_TRUE(failedWith(list, YorbSkillCatalog::domain, Code::badServerResponse));
            EXPECT_TRUE(failedWith(pending, YorbSkillCatalog::domain, Code::userAuthenticationRequired));
        }
    }
}

// Sorts the recorded requests by their Authorization header, so a token that leaks onto the public
// list fails the test just as a missing one on a protected route does.
TEST_F(YorbSkillCatalogTest, TheBearerTokenGoesOnlyWithTheAuthorizedRoutes)
{
    library.route("GET", "/skills", Response::json(200, "[]"));
    library.route("GET", "/skills/pending", Response::json(200, "[]"));
    library.route("POST", "/skills", Response::json(201, "{}"));
    library.route("POST", "/skills/s-1/moderate", Response::json(200, "{}"));
    library.route("POST", "/skills/s-1/install", Response::json(200, "{}"));

    // The results are ignored here, as the test looks at the requests alone. Each finish() ends
    // before the next call starts, which fixes the order compared below.
    finish(catalog.fetchSkills(QStringLiteral("Coding")));
    finish(catalog.fetchPending());
    finish(catalog.moderate(QStringLiteral("s-1"), true));
    finish(catalog.moderate(QStringLiteral("s-1"), false));
    finish(catalog.publish({QStringLiteral("Mine"),
                            {},
                            {},
                            QStringLiteral("Go"),
                            QStringLiteral("General"),
                            QStringLiteral("wand.and.stars")}));
    catalog.install(catalogSkill(QStringLiteral("s-1"), QStringLiteral("Roaster")));
    // install() does not wait for its report, so reading the record earlier could miss the last
    // entry.
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills/s-1/install"), 1));

    QStringList authorized;
    for (const LoopbackHttpServer::Request& request : library.requests()) {
        // A request without exactly this header must have none at all, so a wrong or malformed
        // token fails as well.
        if (request.header("Authorization") == "Bearer access")
            authorized.append(QString::fromLatin1(request.method + ' ' + request.target));
        else
            EXPECT_TRUE(request.header("Authorization").isEmpty()) << request.target.toStdString();
    }
    // GET /skills is missing from this list on purpose: it went through the branch without a
    // token. Two moderations appear because approving and rejecting use one address and differ in
    // the body.
    EXPECT_EQ(authorized,
              (QStringList{"GET /skills/pending", "POST /skills/s-1/moderate", "POST /skills/s-1/moderate",
                           "POST /skills", "POST /skills/s-1/install"}));

    const QList<LoopbackHttpServer::Request> moderations = library.requestsTo(QStringLiteral("/skills/s-1/moderate"));
    // Stops the test before moderations[1] could be read out of range.
    ASSERT_EQ(moderations.size(), 2);
    EXPECT_EQ(moderations[0].header("Content-Type"), "application/json");
    // The flag given to moderate() turns into a word: true is sent as "approve" and false as
    // "reject".
    EXPECT_EQ(QJsonDocument::fromJson(moderations[0].body).object(), (QJsonObject{{"action", "approve"}}));
    EXPECT_EQ(QJsonDocument::fromJson(moderations[1].body).object(), (QJsonObject{{"action", "reject"}}));
    // The path already names the skill, so the report has no body.
    EXPECT_TRUE(library.requestsTo(QStringLiteral("/skills/s-1/install")).first().body.isEmpty());
}

// The list is read all or nothing: one bad entry makes fetchSkills fail, and the good entries
// beside it are not handed out.
TEST_F(YorbSkillCatalogTest, OneUnreadableSkillFailsTheWholeList)
{
    // Readable by itself and put first in each two-entry list, so a failure comes from the second
    // entry.
    QJsonObject full = catalogSkill(QStringLiteral("s-1"), QStringLiteral("Full")).toJson();
    full.insert("built_for", "Job hunters");
    full.insert("good_for", QJsonArray{"CVs", "Cover letters"});
    full.insert("author_name", "Grace");
    full.insert("usage_count", 1500);
    full.insert("is_trending", true);
    QJsonObject nulls = catalogSkill(QStringLiteral("s-2"), QStringLiteral("Nulls")).toJson();
    // A JSON null in one of these fields must read the same as an absent optional.
    for (const char* key : {"built_for", "good_for", "author_name", "usage_count", "is_trending"})
        nulls.insert(key, QJsonValue::Null);
    // Removes one field from an otherwise complete skill, so that the missing key is the sole
    // cause of a failure.
    const auto without = [](const char* key) {
        QJsonObject object = catalogSkill(QStringLiteral("s-3"), QStringLiteral("Broken")).toJson();
        object.remove(key);
        return object;
    };
    // Overwrites one field with a value of the wrong kind, leaving the rest intact.
    const auto with = [](const char* key, const QJsonValue& value) {
        QJsonObject object = catalogSkill(QStringLiteral("s-3"), QStringLiteral("Broken")).toJson();
        object.insert(key, value);
        return object;
    };
    struct Case {
        const char* name;
        QByteArray body;
        bool readable;
    };
    const auto listOf = [&](const QJsonObject& second) { return QJsonDocument(QJsonArray{full, second}).toJson(); };
    // Optional does not mean lenient: a field that may be null still fails the list when it holds
    // the wrong type. The usage count must be a whole number that fits 64 bits, so 1.5 fails, and
    // so does 1e20, as the largest signed 64-bit value is about 9.2e18.
    const QList<Case> cases{
        {"optionals present or null", listOf(nulls), true},
        {"no icon", listOf(without("icon")), false},
        {"no when_to_use", listOf(without("when_to_use")), false},
        {"a numeric name", listOf(with("name", 7)), false},
        {"a fractional usage count", listOf(with("usage_count", 1.5)), false},
        {"a usage count beyond 64 bits", listOf(with("usage_count", 1e20)), false},
        {"a number among good_for", listOf(with("good_for", QJsonArray{"CVs", 3})), false},
        {"a text for is_trending", listOf(with("is_trending", "yes")), false},
        {"an object, not a list", QJsonDocument(full).toJson(), false},
        {"not JSON", "<html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.route("GET", "/skills", Response::json(200, c.body));
        const auto result = finish(catalog.fetchSkills());
        ASSERT_EQ(result.isSuccess(), c.readable);
        if (!c.readable) {
            // The status was 200, so the failure is reported in the decoding domain and can be
            // told apart from a refused status.
            EXPECT_EQ(result.error().domain, YorbSkillCatalog::decodingDomain);
            continue;
        }
        const CatalogSkill& first = result.value().first();
        EXPECT_EQ(first.builtFor, QStringLiteral("Job hunters"));
        EXPECT_EQ(first.goodFor, (QStringList{"CVs", "Cover letters"}));
        EXPECT_EQ(first.authorName, QStringLiteral("Grace"));
        EXPECT_EQ(first.usageCount, 1500);
        EXPECT_TRUE(first.trending());
        const CatalogSkill& second = result.value().last();
        // Optionals convert to true when they hold a value, whatever the value, so a stored false
        // or zero would fail here too.
        EXPECT_FALSE(second.builtFor || second.goodFor || second.authorName || second.usageCount || second.isTrending);
    }
}

// Covers failures found before anything is sent: a missing session and an address that cannot be
// used.
TEST_F(YorbSkillCatalogTest, WithoutASessionOrAnAddressNothingIsSent)
{
    library.route("GET", "/skills", Response::json(200, "[]"));
    signOut();
    const YorbSkillCatalog::PublishDraft draft{QStringLiteral("Mine"), {}, {}, QStringLiteral("Go"), {}, {}};
    EXPECT_TRUE(failedWith(finish(catalog.fetchPending()), YorbSkillCatalog::domain, Code::userAuthenticationRequired));
    EXPECT_TRUE(failedWith(finish(catalog.moderate(QStringLiteral("s-1"), true)), YorbSkillCatalog::domain,
                           Code::userAuthenticationRequired));
    EXPECT_TRUE(failedWith(finish(catalog.publish(draft)), YorbSkillCatalog::domain, Code::userAuthenticationRequired));
    // Must stand before the next call, because the public list works without a session and does
    // reach the server.
    EXPECT_TRUE(library.requests().isEmpty());
    EXPECT_TRUE(finish(catalog.fetchSkills()).isSuccess()) << "the library is open to everyone";

    // Puts a session back, so that the address is what is wrong in the remaining calls.
    auth.stored = FakeBackendAuthClient::sessionFor(QStringLiteral("ada@example.com"));
    const YorbSkillCatalog nowhere(QStringLiteral("not an address"), authManager, store, folder.clock);
    EXPECT_TRUE(failedWith(finish(nowhere.fetchSkills()), YorbSkillCatalog::domain, Code::badURL));
    EXPECT_TRUE(failedWith(finish(nowhere.publish(draft)), YorbSkillCatalog::domain, Code::badURL));
    // The pending list answers userAuthenticationRequired for a bad address too, where publish
    // with the same catalog says badURL. This matches how it reports refused statuses.
    EXPECT_TRUE(failedWith(finish(nowhere.fetchPending()), YorbSkillCatalog::domain, Code::userAuthenticationRequired));
}

// Follows a library skill into the store: the first install copies it and reports it, a second one
// finds the copy and returns it as it is.
TEST_F(YorbSkillCatalogTest, InstallingStoresAnActiveCopyOnceAndReportsItOnce)
{
    library.route("POST", "/skills/s-1/install", Response::json(200, "{}"));
    library.route("POST", "/skills/s-2/install", Response::json(500, "{}"));
    // The fields set here differ from one another and from empty values, so a field that is lost
    // or swapped in the copy would be noticed.
    CatalogSkill skill = catalogSkill(QStringLiteral("s-1"), QStringLiteral("Roaster"), QStringLiteral("Writing"));
    skill.icon = QStringLiteral("doc.text");
    skill.authorName = QStringLiteral("Grace");
    skill.usageCount = 12;
    skill.builtFor = QStringLiteral("Job hunters");
    skill.isTrending = true;

    const YorbSkill installed = catalog.install(skill).value();
    // The returned skill is the stored one, so its id can be used on the store right away.
    EXPECT_EQ(store.skills(), QList<YorbSkill>{installed});
    EXPECT_EQ(installed.name, skill.name);
    EXPECT_EQ(installed.summary, skill.summary);
    EXPECT_EQ(installed.whenToUse, skill.whenToUse);
    EXPECT_EQ(installed.instructions, skill.instructions);
    EXPECT_EQ(installed.category, QStringLiteral("Writing"));
    EXPECT_EQ(installed.iconSystemName, QStringLiteral("doc.text"));
    EXPECT_TRUE(installed.isActive);
    EXPECT_EQ(installed.createdAt, folder.clock.now());
    EXPECT_EQ(installed.authorName, QStringLiteral("Grace"));
    // The library's id is kept in remoteID, while the copy has an id of its own, the one
    // setActive() takes below.
    EXPECT_EQ(installed.remoteID, QStringLiteral("s-1"));
    EXPECT_EQ(installed.usageCount, 12);
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills/s-1/install"), 1));

    // Switched off, it is still the installed copy: no second copy, no second report.
    store.setActive(installed.id, false);
    const YorbSkill again = catalog.install(skill).value();
    EXPECT_EQ(again.id, installed.id);
    // Installing again does not switch the skill back on; the user's choice stands.
    EXPECT_FALSE(again.isActive);
    EXPECT_EQ(store.skills().size(), 1);

    // A refused report leaves the skill installed; once it has arrived, the earlier one would have too.
    catalog.install(catalogSkill(QStringLiteral("s-2"), QStringLiteral("Other")));
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills/s-2/install"), 1));
    EXPECT_EQ(library.requestsTo(QStringLiteral("/skills/s-1/install")).size(), 1);
    EXPECT_EQ(store.skills().size(), 2);
}

// Storing comes before reporting, so an install that fails to reach the file must leave no trace
// in the store or on the server.
TEST_F(YorbSkillCatalogTest, ASkillTheFileCannotTakeIsNeitherInstalledNorReported)
{
    library.route("POST", "/skills/s-1/install", Response::json(200, "{}"));
    library.route("POST", "/skills/s-2/install", Response::json(200, "{}"));
    folder.blockWrites();

    const Result<YorbSkill> refused = catalog.install(catalogSkill(QStringLiteral("s-1"), QStringLiteral("Roaster")));
    // Result<>::unsuccessful carries the error into a result without a value, the form
    // failedWith() takes. Asserting it first guards the reading of error() below.
    ASSERT_TRUE(failedWith(Result<>::unsuccessful(refused), YorbSkillCatalog::domain, Code::notStored));
    EXPECT_EQ(refused.error().userMessage, YorbSkillCatalog::notStoredText);
    // The skill must be gone from memory as well, or the list would show something that is lost on
    // the next start.
    EXPECT_TRUE(store.skills().isEmpty());

    folder.unblockWrites();
    ASSERT_TRUE(catalog.install(catalogSkill(QStringLiteral("s-2"), QStringLiteral("Other"))).isSuccess());
    // Reports leave in the order of the installs: once the later one has arrived, a report of the
    // refused one would have too.
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills/s-2/install"), 1));
    EXPECT_TRUE(library.requestsTo(QStringLiteral("/skills/s-1/install")).isEmpty());
}

// Ids come from the server and become part of an address. An id that could alter the path is kept
// out of requests, but it does not stop the local install.
TEST_F(YorbSkillCatalogTest, AnIdThatIsNoSafePathSegmentNeverReachesAnAddress)
{
    // Gives the climbing id a real target, so a request that got there would be answered and
    // recorded.
    library.route("POST", "/delete-account", Response::json(200, "{}"));
    library.route("POST", "/skills/safe-id_1/install", Response::json(200, "{}"));
    // Placed in the path unchecked, "../delete-account#" would climb to another route and cut off
    // the rest, a slash would add a segment, and a question mark would start a query. %2e%2e is
    // the encoded form of two dots. The last entry has 129 characters, one more than the limit.
    const QStringList hostile{QStringLiteral("../delete-account#"),
                              QStringLiteral("a/b"),
                              QStringLiteral("a?x=1"),
                              QStringLiteral("%2e%2e"),
                              QStringLiteral("a b"),
                              QStringLiteral("ünï"),
                              QString(),
                              QString(129, QLatin1Char('a'))};
    for (const QString& id : hostile) {
        SCOPED_TRACE(id.toStdString());
        const YorbSkill installed = catalog.install(catalogSkill(id, QStringLiteral("Hostile"))).value();
        EXPECT_EQ(installed.remoteID, id) << "the skill itself is still installed";
        const Result<> moderated = finish(catalog.moderate(id, true));
        // moderate() has nothing to do locally, so for such an id it fails outright, with a
        // message for the user.
        ASSERT_TRUE(failedWith(moderated, YorbSkillCatalog::domain, Code::unusableSkillID));
        EXPECT_TRUE(moderated.error().userMessage.has_value());
    }
    // The other side of the limit: 128 characters still pass.
    EXPECT_TRUE(YorbSkillCatalog::isUsableSkillID(QString(128, QLatin1Char('a'))));
    // A usable id reported after them arrives alone.
    catalog.install(catalogSkill(QStringLiteral("safe-id_1"), QStringLiteral("Safe")));
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills/safe-id_1/install"), 1));
    // One request in total means that neither the installs nor the moderations above sent
    // anything.
    EXPECT_EQ(library.requests().size(), 1);
}

// Publishing must not tidy the texts: spaces around the name and the line break after the
// instructions arrive unchanged.
TEST_F(YorbSkillCatalogTest, APublishedSkillCarriesTheTextsAsTypedAndTheAuthorsAddress)
{
    library.route("POST", "/skills", Response::json(201, "{}"));
    // The body names the author by the address of the signed-in account, so the test waits for the
    // manager to have its session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return authManager.isSignedIn(); }));
    const YorbSkillCatalog::PublishDraft draft{
        QStringLiteral("  Roaster "),    QString(), QString(), QStringLiteral("Roast it.\n"), QStringLiteral("Video"),
        QStringLiteral("wand.and.stars")};
    ASSERT_TRUE(finish(catalog.publish(draft)).isSuccess());
    const LoopbackHttpServer::Request request = library.requestsTo(QStringLiteral("/skills")).value(0);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Comparing whole objects also rules out extra fields, and shows that empty texts are sent as
    // "" and not left out.
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
              (QJsonObject{{"name", "  Roaster "},
                           {"summary", ""},
                           {"when_to_use", ""},
                           {"instructions", "Roast it.\n"},
                           {"category", "Video"},
                           {"icon", "wand.and.stars"},
                           {"author_name", "ada@example.com"}}));
}

} // namespace
} // namespace kolvi::test
