#pragma once

#include <QByteArray>
#include <QString>

namespace kolvi {

// Why a speech request failed. The client's own errors carry the domain "ElevenLabsTTS"; the
// transport, the player and a cancellation have domains of their own.
struct ElevenLabsTTSError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    static inline const QString ttsDomain = QStringLiteral("ElevenLabsTTS");
    static inline const QString networkDomain = QStringLiteral("QNetworkReply");
    static inline const QString playerDomain = QStringLiteral("QMediaPlayer");
    static inline const QString cancellationDomain = QStringLiteral("Cancellation");

    static ElevenLabsTTSError invalidResponse();
    // "TTS API error (<status>): <body>", or "Unknown error" for a body that is not UTF-8.
    static ElevenLabsTTSError httpStatus(int status, const QByteArray& body);
    static ElevenLabsTTSError invalidAddress(const QString& address);
    static ElevenLabsTTSError network(int code, const QString& description);
    static ElevenLabsTTSError timedOut();
    static ElevenLabsTTSError playback(const QString& description);
    static ElevenLabsTTSError cancelled();

    bool isCancellation() const { return domain == cancellationDomain; }
    bool operator==(const ElevenLabsTTSError&) const = default;
};

} // namespace kolvi
