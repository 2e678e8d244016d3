/*
 * Supplies the settings for reaching the music application over MPRIS, starts it as a detached
 * process, and checks the form of its addresses.
 */
#include "tools/services/SpotifyPlayer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kolvi {

MprisPlayer::Settings SpotifyPlayer::settings()
{
    return {busName, displayName, &SpotifyPlayer::launch};
}

bool SpotifyPlayer::launch()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("spotify"));
    if (!program.isEmpty())
        return QProcess::startDetached(program, {});
    const QString flatpak = QStandardPaths::findExecutable(QStringLiteral("flatpak"));
    if (!flatpak.isEmpty())
        return QProcess::startDetached(flatpak, {QStringLiteral("run"), QStringLiteral("com.spotify.Client")});
    return false;
}

bool SpotifyPlayer::isPlayableAddress(const QString& uri)
{
    // \A and \z tie the match to the whole text, so a trailing line break, which $ would let
    // through, is refused; the id must have exactly 22 letters or digits.
    static const QRegularExpression form(
        QStringLiteral("\\Aspotify:(?:track|album|artist|playlist|episode):[0-9A-Za-z]{22}\\z"));
    return form.match(uri).hasMatch();
}

} // namespace kolvi
