#include "tools/SpotifyNowPlayingManager.h"
