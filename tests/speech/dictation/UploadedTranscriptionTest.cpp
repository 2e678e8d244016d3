/*
 * Runs the uploading transcription provider against an HTTP server on the loopback address and
 * checks both what it sends and what it makes of the reply. A test sets the server's reply, starts
 * a session, appends audio and requests the final text; the session's callbacks fill one shared
 * Outcome, which the test then compares. The replies arrive through the Qt event loop, so the
 * tests must wait with QTest::qWaitFor and not simply block. Deadlines run on a fake clock, whose
 * pending count also tells whether an upload is still going on. Tests that use several sessions
 * reset the Outcome between them.
 */
#include "speech/dictation/OpenAIAudioTranscriptionProvider.h"
#include "speech/dictation/WAVData.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using kolvi::test::LoopbackHttpServer;

namespace {

const QString route = QStringLiteral("/v1/audio/transcriptions");

// The parts of a multipart/form-data body, by name, with their headers and content.
struct Part {
    QByteArray headers;
    QByteArray content;
};

// Walks from one delimiter to the next and cuts out what lies between. The body must end with the
// closing delimiter and a line break, which is checked first. The map sorts by name, so its keys
// come out in alphabetical order and not in the order sent, and a repeated name would keep only
// the last part.
QMap<QString, Part> multipartParts(const QByteArray& body, const QByteArray& boundary)
{
    QMap<QString, Part> parts;
    const QByteArray delimiter = "--" + boundary;
    EXPECT_TRUE(body.endsWith(delimiter + "--\r\n"));
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        // Two hyphens right after a delimiter mark the closing one, so no part follows.
        if (body.mid(start, 2) == "--")
            break;
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        // Skips the line break after the delimiter and stops before the one that leads to the
        // next. With start at 40 and next at 100, the part is the 58 bytes from 42 on.
        const QByteArray part = body.mid(start + 2, next - start - 2);
        // The first blank line ends the headers. The content begins 4 bytes later and may hold
        // blank lines of its own.
        const qsizetype split = part.indexOf("\r\n\r\n");
        const QByteArray headers = part.left(split);
        const QString name =
            QRegularExpression(QStringLiteral("name=\"([^\"]+)\"")).match(QString::fromUtf8(headers)).captured(1);
        parts.insert(name, {headers, part.mid(split + 4)});
        // Steps over the line break, so that at points to the hyphens of the next delimiter, as it
        // did for the first.
        at = next + 2;
    }
    return parts;
}

// What the callbacks of a session have reported so far. A final text or an error ends the session;
// an update alone does not.
struct Outcome {
    QStringList updates;
    QStringList finals;
    QStringList errors;
    bool ended() const { return !finals.isEmpty() || !errors.isEmpty(); }
};

class UploadedTranscriptionTest : public ::testing::Test {
protected:
    // Builds a new provider in place of the last one and starts a session on it. The callbacks
    // only add to the outcome, so a second session in the same test needs a fresh one. If the
    // start is refused, the returned session is null and the reason is in lastStartError. An
    // endpoint is given only where the loopback server is not wanted.
    PoclaStreamingTranscriptionSessionPtr start(QStringList keyterms = {QStringLiteral("Codex")},
                                                std::optional<QString> key = QStringLiteral("sk-loopback"),
                                                std::optional<QUrl> endpoint = std::nullopt)
    {
        provider = std::make_unique<OpenAIAudioTranscriptionProvider>(
            clock,
            OpenAIAudioTranscriptionProvider::Configuration{
                key, QStringLiteral("test-model"),
                endpoint.value_or(OpenAIAudioTranscriptionProvider::endpointFor(server.baseUrl()))});
        // Runs the event loop until the coroutine is done, which lets the test itself stay an
        // ordinary function.
        auto started = QCoro::waitFor(provider->startStreamingSession(
            keyterms, [this](const QString& text) { outcome.updates << text; },
            [this](const QString& text) { outcome.finals << text; },
            [this](const Error& error) { outcome.errors << error.description; }));
        lastStartError = started.error;
        return started.session;
    }

    // Requests the final text and waits for the session's answer.
    void finish(const PoclaStreamingTranscriptionSessionPtr& session)
    {
        session->requestFinalTranscript();
        // A fatal failure here leaves only this helper, not the test that called it, so the
        // callers still check the outcome themselves.
        ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.ended(); }, 10'000));
    }

    // Each upload holds its deadline on the clock until its exchange is over.
    void waitUntilNoUploadRuns()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return clock.pendingCount() == 0; }, 10'000));
    }

    // Not real speech: one byte repeated, so that a test can tell by the value which buffer the
    // uploaded bytes came from. At 2 bytes a sample, 640 bytes are 320 samples or 20 ms.
    static AudioBuffer speech(qsizetype bytes, char fill)
    {
        return AudioBuffer::fromInt16(QByteArray(bytes, fill), 16000, 1);
    }

    // Members are destroyed in reverse order, so the provider goes before the clock it was given
    // and before the server it talks to.
    LoopbackHttpServer server;
    test::FakeClock clock;
    std::unique_ptr<OpenAIAudioTranscriptionProvider> provider;
    std::optional<Error> lastStartError;
    Outcome outcome;
};

} // namespace

TEST_F(UploadedTranscriptionTest, UploadsTheRecordingAsOneWavWithModelPromptAndKey)
{
    // The spaces and the line break around the text must be gone from both the update and the
    // final text.
    server.route("POST", route, LoopbackHttpServer::Response::json(200, R"({"text": "  open the terminal \n"})"));
    // Terms are trimmed and blank ones dropped, but order and repeats are kept: these four become
    // "Codex, Next.js, Codex" in the prompt checked below.
    const auto session =
        start({QStringLiteral(" Codex "), QStringLiteral(""), QStringLiteral("Next.js"), QStringLiteral("Codex")});
    ASSERT_TRUE(session);
    EXPECT_DOUBLE_EQ(session->finalTranscriptFallbackDelaySeconds(), 8.0);
    // Two buffers with different bytes show that the recording is joined in order: the WAV must
    // hold 4096 bytes of the first and then 2048 of the second.
    session->appendAudioBuffer(speech(4096, '\x11'));
    session->appendAudioBuffer(speech(2048, '\x22'));
    finish(session);

    EXPECT_EQ(outcome.updates, QStringList({"open the terminal"}));
    EXPECT_EQ(outcome.finals, QStringList({"open the terminal"}));
    EXPECT_TRUE(outcome.errors.isEmpty());

    const auto requests = server.requestsTo(route);
    // Has to stop the test on failure, since the first request is read right after.
    ASSERT_EQ(requests.size(), 1);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("authorization"), "Bearer sk-loopback");
    const QByteArray contentType = request.header("content-type");
    // The boundary is "Boundary-" and a UUID in capitals. The captured group, without the header
    // text before it, is what the body is split by.
    const QRegularExpressionMatch boundary =
        QRegularExpression(
            QStringLiteral("^multipart/form-data; "
                           "boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"))
            .match(QString::fromLatin1(contentType));
    ASSERT_TRUE(boundary.hasMatch()) << contentType.toStdString();

    const auto parts = multipartParts(request.body, boundary.captured(1).toLatin1());
    // Alphabetical because the map sorts its keys; this says nothing of the order in the body. It
    // does prove that no further field is sent.
    EXPECT_EQ(parts.keys(), QStringList({"file", "language", "model", "prompt", "response_format"}));
    EXPECT_EQ(parts["model"].content, "test-model");
    EXPECT_EQ(parts["language"].content, "en");
    EXPECT_EQ(parts["response_format"].content, "json");
    EXPECT_EQ(parts["prompt"].content,
              "This is a short push-to-talk transcript for a coding and product app. Expect product names, technical "
              "terms, and app-specific vocabulary such as: Codex, Next.js, Codex.");
    EXPECT_EQ(parts["file"].headers,
              "Content-Disposition: form-data; name=\"file\"; filename=\"voice-input.wav\"\r\nContent-Type: audio/wav");
    // Reading the upload back with the parser checks the header as well as the samples.
    const auto wav = parseWAVData(parts["file"].content);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format().sampleRate(), 16000);
    EXPECT_EQ(wav->format().channelCount(), 1);
    EXPECT_EQ(wav->format().sampleFormat(), QAudioFormat::Int16);
    EXPECT_EQ(wav->data(), QByteArray(4096, '\x11') + QByteArray(2048, '\x22'));
}

TEST_F(UploadedTranscriptionTest, RepliesBecomeTextOrErrors)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Response reply;
        QStringList updates;
        QStringList finals;
        QString error; // start of the error text
    };
    // 5013 bytes in all, far above the 400 characters allowed for the error text below.
    const QByteArray longPage = "<html>" + QByteArray(5000, 'x') + "</html>";
    // An empty text inside JSON is a valid result, a final text with no update before it, while a
    // blank plain body is an error. JSON that has no text field is passed on whole as if it were
    // plain text. Replies with status 401 and 500 become errors that begin with the reply's own
    // body.
    const Case cases[] = {
        {"blank JSON text", LoopbackHttpServer::Response::json(200, R"({"text": "   "})"), {}, {""}, {}},
        {"plain text",
         LoopbackHttpServer::Response::text(200, "  list my files \n"),
         {"list my files"},
         {"list my files"},
         {}},
        {"empty body",
         LoopbackHttpServer::Response::text(200, " \n"),
         {},
         {},
         "OpenAI transcription returned an empty transcript."},
        {"JSON without text",
         LoopbackHttpServer::Response::json(200, R"({"error": null})"),
         {"{\"error\": null}"},
         {"{\"error\": null}"},
         {}},
        {"401",
         LoopbackHttpServer::Response::json(401, R"({"error": "bad key"})"),
         {},
         {},
         R"(OpenAI transcription failed: {"error": "bad key"})"},
        {"500 page",
         LoopbackHttpServer::Response::text(500, longPage, "text/html"),
         {},
         {},
         "OpenAI transcription failed: <html>xxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one test and so share the outcome; without this the finals of one case
        // would count in the next.
        outcome = {};
        server.route("POST", route, c.reply);
        const auto session = start();
        session->appendAudioBuffer(speech(640, '\x01'));
        testing::internal::CaptureStdout();
        finish(session);
        const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

        EXPECT_EQ(outcome.updates, c.updates);
        EXPECT_EQ(outcome.finals, c.finals);
        // A case without an expected error must also leave the console empty.
        if (c.error.isEmpty()) {
            EXPECT_TRUE(outcome.errors.isEmpty());
            EXPECT_TRUE(console.isEmpty());
            continue;
        }
        // Stops the test if there is no error, as the lines below read the first one.
        ASSERT_EQ(outcome.errors.size(), 1);
        EXPECT_TRUE(outcome.errors[0].startsWith(c.error)) << outcome.errors[0].toStdString();
        EXPECT_LE(outcome.errors[0].size(), 400) << "a long error page must not reach the user whole";
        // The size is that of the whole WAV: 640 bytes of samples and a 44-byte header make 684.
        EXPECT_TRUE(
            console.startsWith(QStringLiteral("[OpenAI Transcription] ❌ Upload failed (audio size: 684 bytes): ")))
            << console.toStdString();
        EXPECT_FALSE(console.contains(QStringLiteral("sk-loopback")));
    }
}

TEST_F(UploadedTranscriptionTest, TransportFailureIsReportedWithTheWavSize)
{
    // The client gets no HTTP reply at all here, in contrast to the error statuses of the test
    // above.
    LoopbackHttpServer::Response drop;
    drop.dropConnection = true;
    server.route("POST", route, drop);
    const auto session = start();
    session->appendAudioBuffer(speech(1000, '\x05'));
    testing::internal::CaptureStdout();
    finish(session);
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(outcome.finals.isEmpty());
    ASSERT_EQ(outcome.errors.size(), 1);
    // 1000 bytes of samples and the 44-byte header.
    EXPECT_TRUE(console.startsWith(QStringLiteral("[OpenAI Transcription] ❌ Upload failed (audio size: 1044 bytes): ")))
        << console.toStdString();
}

TEST_F(UploadedTranscriptionTest, OneUploadOfWhatCameBeforeTheRequestAndNoPromptForBlankTerms)
{
    server.route("POST", route, LoopbackHttpServer::Response::json(200, R"({"text": "ok"})"));
    // Both terms are blank, so nothing is left for a prompt and the part must be missing, not
    // empty.
    const auto session = start({QStringLiteral("  "), QStringLiteral("\n")});
    session->appendAudioBuffer(speech(320, '\x07'));
    // The first request fixes the recording. The second must not send it again, and the buffer
    // appended after them must not be in it, which its different byte would show.
    session->requestFinalTranscript();
    session->requestFinalTranscript();
    session->appendAudioBuffer(speech(320, '\x08'));
    ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.ended(); }, 10'000));
    // Waits past the final text, so that a second upload, if one had been started, would be on
    // record before the requests are counted.
    waitUntilNoUploadRuns();

    const auto requests = server.requestsTo(route);
    ASSERT_EQ(requests.size(), 1);
    // The boundary itself holds no equals sign, so the piece after the last one is the boundary
    // alone.
    const QByteArray boundary = requests[0].header("content-type").split('=').last();
    const auto parts = multipartParts(requests[0].body, boundary);
    EXPECT_EQ(parts.keys(), QStringList({"file", "language", "model", "response_format"}));
    EXPECT_EQ(parseWAVData(parts["file"].content)->data(), QByteArray(320, '\x07'));
    EXPECT_EQ(outcome.finals, QStringList({"ok"}));
}

TEST_F(UploadedTranscriptionTest, NoAudioOrCancelMeansNoUpload)
{
    server.route("POST", route, LoopbackHttpServer::Response::json(200, R"({"text": "never"})"));
    {
        SCOPED_TRACE("nothing recorded: an empty final text");
        const auto session = start();
        // The session answers even without audio, so a caller waiting for the final text is not
        // left hanging.
        finish(session);
        EXPECT_EQ(outcome.finals, QStringList({""}));
        EXPECT_TRUE(outcome.updates.isEmpty());
    }
    outcome = {};
    {
        SCOPED_TRACE("cancelled before the request: nothing at all");
        const auto session = start();
        session->appendAudioBuffer(speech(640, '\x01'));
        session->cancel();
        session->requestFinalTranscript();
        QCoreApplication::sendPostedEvents(); // where an upload would start
        // An upload would hold a deadline on the clock, so a count of zero shows that none was
        // started.
        EXPECT_EQ(clock.pendingCount(), 0) << "an upload runs";
        EXPECT_FALSE(outcome.ended());
    }
    outcome = {};
    {
        SCOPED_TRACE("cancelled while the upload runs: nothing at all");
        LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::json(200, R"({"text": "late"})");
        // Long enough for the cancel to come while the reply is still outstanding.
        slow.delayMs = 2000;
        server.route("POST", route, slow);
        // Makes sure that the wait below sees the request of this session and not an earlier one.
        server.clearRequests();
        const auto session = start();
        session->appendAudioBuffer(speech(640, '\x01'));
        session->requestFinalTranscript();
        // Once the server has the request, the upload is truly under way and the cancel tests that
        // state.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !server.requestsTo(route).isEmpty(); }, 5000));
        session->cancel();
        // Only after the exchange is over does an empty outcome show that the late reply was
        // dropped.
        waitUntilNoUploadRuns();
        EXPECT_FALSE(outcome.ended());
    }
    // Counts from the clearing above: the cancelled upload was sent once and not repeated.
    EXPECT_EQ(server.requestsTo(route).size(), 1);
}

TEST_F(UploadedTranscriptionTest, KeyIsRequiredAndTravelsOnlyOverHttpsOrLoopback)
{
    // Without a key the start itself is refused, before there is any session to upload from.
    EXPECT_FALSE(start({}, std::nullopt));
    ASSERT_TRUE(lastStartError);
    EXPECT_EQ(lastStartError->description,
              QStringLiteral("OpenAI transcription is not configured. Add OpenAIAPIKey to deployment.conf."));

    // Here the key is present but the address is plain http on a host that is not loopback. The
    // session starts, and the refusal comes as an error when the final text is requested. The
    // other tests use plain http too, but to the loopback server.
    const auto session = start({}, QStringLiteral("sk-loopback"),
                               QUrl(QStringLiteral("http://transcribe.example/v1/audio/transcriptions")));
    session->appendAudioBuffer(speech(640, '\x01'));
    testing::internal::CaptureStdout();
    finish(session);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.errors, QStringList({"OpenAI transcription needs an https address."}));
}

TEST_F(UploadedTranscriptionTest, TheUploadGoesOutOnceStaysWithItsOriginAndReadsNoHugeReply)
{
    LoopbackHttpServer::Response drop;
    drop.dropConnection = true;
    server.route("POST", route, drop);
    auto session = start();
    session->appendAudioBuffer(speech(640, '\x01'));
    // One capture spans the three failing uploads below and is thrown away at the end, to keep
    // their messages out of the test's output.
    testing::internal::CaptureStdout();
    finish(session);
    // A second send would be on record already: the server records a request before it drops the
    // connection, and the session fails only once the client has given up.
    EXPECT_EQ(server.requestsTo(route).size(), 1);

    // A second server plays the foreign origin. Status 307 asks a client to repeat the same POST
    // at the new address, so following it would send the recording there, and this server would
    // have it on record.
    LoopbackHttpServer elsewhere;
    LoopbackHttpServer::Response moved = LoopbackHttpServer::Response::text(307, {});
    moved.headers.append({"Location", elsewhere.url(route).toEncoded()});
    server.route("POST", route, moved);
    outcome = {};
    session = start();
    session->appendAudioBuffer(speech(640, '\x01'));
    finish(session);
    EXPECT_EQ(outcome.errors.size(), 1);
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // A plain-text reply far larger than any transcript never becomes the dictated text.
    server.route("POST", route, LoopbackHttpServer::Response::text(200, QByteArray(2 * 1024 * 1024, 'a')));
    outcome = {};
    session = start();
    session->appendAudioBuffer(speech(640, '\x01'));
    finish(session);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(outcome.finals.isEmpty());
    ASSERT_EQ(outcome.errors.size(), 1);
    // The error must name the size as the reason, which sets it apart from a transport failure.
    EXPECT_TRUE(outcome.errors[0].contains(QStringLiteral("larger than")));
}
