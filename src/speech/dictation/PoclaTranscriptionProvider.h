#pragma once

#include "platform/Error.h"
#include "speech/dictation/PoclaStreamingTranscriptionSession.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kolvi {

// A source of speech-to-text sessions. Belongs to the main thread.
class PoclaTranscriptionProvider {
public:
    using TextCallback = std::function<void(const QString&)>;
    using ErrorCallback = std::function<void(const Error&)>;

    // The outcome of opening a session: a session, or the error that kept it from opening
    // (no callback ever fires then).
    struct SessionStart {
        PoclaStreamingTranscriptionSessionPtr session;
        std::optional<Error> error;
    };

    virtual ~PoclaTranscriptionProvider() = default;

    virtual QString displayName() const = 0;
    virtual bool requiresSpeechRecognitionPermission() const = 0;
    virtual bool isConfigured() const = 0;
    virtual std::optional<QString> unavailableExplanation() const = 0;

    virtual QCoro::Task<SessionStart> startStreamingSession(QStringList keyterms, TextCallback onTranscriptUpdate,
                                                            TextCallback onFinalTranscriptReady,
                                                            ErrorCallback onError) = 0;
};

} // namespace kolvi
