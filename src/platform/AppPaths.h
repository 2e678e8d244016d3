#pragma once

#include <QString>

namespace kolvi {

// The program's folders under the XDG base directories, read from the environment at each call so
// tests can point them at temporary folders.
class AppPaths {
public:
    static QString dataDir(); // $XDG_DATA_HOME/Yorb: record files
    static QString logDir(); // $XDG_STATE_HOME/Yorb: diagnostic log
    static QString configDir(); // $XDG_CONFIG_HOME/Yorb: deployment.conf, Kolvi.conf
    static QString autostartDir(); // $XDG_CONFIG_HOME/autostart
    static QString cacheDir(); // $XDG_CACHE_HOME/Yorb: files the program can make again

private:
    static QString xdg(const char* variable, const QString& homeRelative);
};

} // namespace kolvi
