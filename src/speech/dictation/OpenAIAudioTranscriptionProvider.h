#pragma once

#include "platform/Clock.h"
#include "speech/dictation/PoclaTranscriptionProvider.h"

#include <QUrl>

namespace kolvi {

// The uploaded-recording provider: each recording is sent whole to a transcription service that
// speaks "/v1/audio/transcriptions" once the user lets go.
class OpenAIAudioTranscriptionProvider : public PoclaTranscriptionProvider {
public:
    struct Configuration {
        std::optional<QString> apiKey;
        QString modelName;
        QUrl transcriptionEndpointURL;

        // From the application's configuration, read once.
        static Configuration fromAppConfig();
    };

    static inline const QString defaultModelName = QStringLiteral("gpt-4o-transcribe");
    static inline const QString defaultBaseURL = QStringLiteral("https://api.openai.com");

    explicit OpenAIAudioTranscriptionProvider(Clock& clock,
                                              Configuration configuration = Configuration::fromAppConfig());

    const std::optional<QString>& apiKey() const { return m_configuration.apiKey; }
    const QString& modelName() const { return m_configuration.modelName; }
    const QUrl& transcriptionEndpointURL() const { return m_configuration.transcriptionEndpointURL; }

    QString displayName() const override { return QStringLiteral("OpenAI"); }
    bool requiresSpeechRecognitionPermission() const override { return false; }
    bool isConfigured() const override { return m_configuration.apiKey.has_value(); }
    std::optional<QString> unavailableExplanation() const override;

    QCoro::Task<SessionStart> startStreamingSession(QStringList keyterms, TextCallback onTranscriptUpdate,
                                                    TextCallback onFinalTranscriptReady,
                                                    ErrorCallback onError) override;

    // The service's base address followed by the transcription route.
    static QUrl endpointFor(const QUrl& baseURL);

private:
    Configuration m_configuration;
    Clock& m_clock;
};

} // namespace kolvi
