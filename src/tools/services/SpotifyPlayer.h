#pragma once

#include "platform/dbus/MprisPlayer.h"

#include <QString>

namespace kolvi {

// The music application on this desktop: its name on the session bus, how it is started, and the
// form of the addresses it is asked to play.
class SpotifyPlayer {
public:
    static inline const QString busName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
    static inline const QString displayName = QStringLiteral("Spotify");

    // The player's MPRIS settings with launch() as its launcher.
    static MprisPlayer::Settings settings();
    // Starts the installed player (its own program, else the sandboxed one), detached; false when
    // neither is there or it couldn't be started.
    static bool launch();
    // Whether uri is the music service's address of a track, album, artist, playlist or episode
    // ("spotify:track:" and a 22-character id).
    static bool isPlayableAddress(const QString& uri);
};

} // namespace kolvi
