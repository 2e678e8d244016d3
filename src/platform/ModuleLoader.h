#pragma once

#include "platform/Console.h"

#include <QCoroTask>
#include <QString>

#include <atomic>
#include <mutex>

namespace kolvi {

// Opens a library of the program's own the first time it is asked and keeps it for the run. The
// library exports one C function that gives a pointer to its interface, handed over as void*; what
// that interface is, ModuleLibrary says. Any thread.
class ModuleLoader {
public:
    using Entry = void* (*)();

    // Where the library of that file name lies: in the folder an installed copy puts the program's
    // own libraries in, beside the running program (the build lays them out alike), so it is found
    // wherever the program was built, copied or installed.
    static QString besideProgram(const QString& fileName);

    // unavailable: the console line said when the library can't be opened; %1 takes the reason.
    ModuleLoader(QString path, const char* entryName, QString unavailable, Console::Sink console);

    // What the entry gave, the library opened if nothing has yet, waiting meanwhile for another
    // thread opening it. Null when it can't be opened: said once on the console.
    void* entry();
    // The same, opened off the calling thread; ends on it.
    QCoro::Task<void*> load();
    // Why the library could not be opened; empty before it was tried or when it opened.
    QString loadError() const;

private:
    void open();

    QString m_path;
    const char* m_entryName;
    QString m_unavailable;
    Console::Sink m_console;
    std::once_flag m_opening;
    std::atomic<bool> m_isOpened = false;
    void* m_entry = nullptr;
    QString m_loadError;
};

} // namespace kolvi
