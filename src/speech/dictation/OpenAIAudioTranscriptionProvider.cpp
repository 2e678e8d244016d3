/*
 * Settles the configuration for uploaded transcription and hands out sessions. The constructor
 * turns a blank API key into no key, and that one state decides isConfigured(),
 * unavailableExplanation() and whether startStreamingSession() gives a session or an error.
 * Starting a session sends nothing yet; the session gets its own copy of the settings.
 */
#include "speech/dictation/OpenAIAudioTranscriptionProvider.h"

#include "platform/AppConfig.h"
#include "speech/dictation/OpenAIAudioTranscriptionSession.h"

namespace kolvi {

namespace {

const QString notConfiguredMessage =
    QStringLiteral("OpenAI transcription is not configured. Add OpenAIAPIKey to deployment.conf.");

} // namespace

OpenAIAudioTranscriptionProvider::Configuration OpenAIAudioTranscriptionProvider::Configuration::fromAppConfig()
{
    return {AppConfig::value(AppConfig::OpenAIAPIKey),
            AppConfig::value(AppConfig::OpenAITranscriptionModel, defaultModelName),
            endpointFor(QUrl(AppConfig::value(AppConfig::OpenAITranscriptionBaseURL, defaultBaseURL)))};
}

OpenAIAudioTranscriptionProvider::OpenAIAudioTranscriptionProvider(Clock& clock, Configuration configuration)
    : m_configuration(std::move(configuration))
    , m_clock(clock)
{
    // The setting can be present but hold only spaces; dropping it here lets the other methods
    // test for presence alone.
    if (m_configuration.apiKey && m_configuration.apiKey->trimmed().isEmpty())
        m_configuration.apiKey.reset();
}

QUrl OpenAIAudioTranscriptionProvider::endpointFor(const QUrl& baseURL)
{
    QUrl endpoint = baseURL;
    QString path = endpoint.path();
    // Trailing slashes go first to avoid a doubled one: "/proxy/" becomes
    // "/proxy/v1/audio/transcriptions", and an empty path becomes "/v1/audio/transcriptions". The
    // base must not end in "/v1" itself, which would then appear twice.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    endpoint.setPath(path + QStringLiteral("/v1/audio/transcriptions"));
    return endpoint;
}

std::optional<QString> OpenAIAudioTranscriptionProvider::unavailableExplanation() const
{
    if (isConfigured())
        return std::nullopt;
    return notConfiguredMessage;
}

QCoro::Task<PoclaTranscriptionProvider::SessionStart>
OpenAIAudioTranscriptionProvider::startStreamingSession(QStringList keyterms, TextCallback onTranscriptUpdate,
                                                        TextCallback onFinalTranscriptReady, ErrorCallback onError)
{
    if (!m_configuration.apiKey) {
        co_return SessionStart{
            nullptr,
            Error::described(QStringLiteral("OpenAIAudioTranscriptionProviderError"), 0, notConfiguredMessage)};
    }
    OpenAIAudioTranscriptionSession::Settings settings{*m_configuration.apiKey, m_configuration.modelName,
                                                       m_configuration.transcriptionEndpointURL};
    // Made as a shared_ptr because the session calls weak_from_this() when the final text is
    // requested.
    co_return SessionStart{std::make_shared<OpenAIAudioTranscriptionSession>(
                               std::move(settings), m_clock, std::move(keyterms), std::move(onTranscriptUpdate),
                               std::move(onFinalTranscriptReady), std::move(onError)),
                           std::nullopt};
}

} // namespace kolvi
