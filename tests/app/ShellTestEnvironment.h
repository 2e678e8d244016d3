#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kolvi::test {

// Points the program's settings, records and logs at a fresh temporary folder for one test.
class ShellTestEnvironment {
public:
    ShellTestEnvironment()
    {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            m_saved.append({name, qgetenv(name)});
            qputenv(name, m_folder.path().toUtf8() + '/' + name);
        }
    }
    ~ShellTestEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QList<QPair<const char*, QByteArray>> m_saved;
};

} // namespace kolvi::test
