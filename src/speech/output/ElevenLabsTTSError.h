#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

// Why a speech request failed. The client's own errors carry the domain "ElevenLabsTTS"; the
// transport and the player have domains of their own.
namespace kolvi::ElevenLabsTTSError {

inline const QString ttsDomain = QStringLiteral("ElevenLabsTTS");
inline const QString networkDomain = QStringLiteral("QNetworkReply");
inline const QString playerDomain = QStringLiteral("QMediaPlayer");

// "TTS API error (<status>): <body>", or "Unknown error" for a body that is not UTF-8.
Error httpStatus(int status, const QByteArray& body);
Error invalidAddress(const QString& address);
Error playback(const QString& description);

} // namespace kolvi::ElevenLabsTTSError
