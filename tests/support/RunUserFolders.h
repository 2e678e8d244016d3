#pragma once

#include <QTemporaryDir>

namespace kolvi::test {

// The user's folders of one run of a test or benchmark binary, in temporary folders removed when it
// ends, and handed down to the programs it starts. What the code under test caches goes there rather
// than into the user's cache, and the program's settings, records and log, wherever the run reaches
// them, are the run's too: a binary started by hand must not change the files of whoever started it,
// and one started in a checked home (scripts/clean-home) leaves it as it found it. Made first in main.
class RunUserFolders {
public:
    RunUserFolders()
    {
        if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
            qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            qputenv(folder, (m_userFolders.path() + QLatin1Char('/') + QLatin1String(folder)).toLocal8Bit());
    }

private:
    QTemporaryDir m_cache;
    QTemporaryDir m_userFolders;
};

} // namespace kolvi::test
