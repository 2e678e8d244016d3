#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// The programs that run code they are given: shells, script interpreters, editors and debuggers
// that take commands, with the options that hand them that code.
class ShellInterpreters {
public:
    enum class Code {
        opaque, // code the risk test can't read
        posixShell, // shell code it reads as it reads the line itself
        desk, // a desk calculator's: only "!" runs a command
    };

    struct Language {
        Code code = Code::opaque;
        QString codeLetters{}; // a cluster holding one of these gives the code itself (-c, -e)
        QStringList codeOptions{}; // options, with one dash or two, that give code or a file of it
        QString argumentLetters{}; // options that take the next word
        QStringList argumentOptions{};
        QString fileLetters{}; // options naming the file the program is read from
        QStringList fileOptions{};
        QString moduleLetters{}; // options naming the program some other way (python -m)
        QString inputLetters{}; // options with which standard input is the program (sh -s)
        bool operandIsProgram = true; // the first word after the options names the program's file
        bool readsInput = true; // given no program, it reads it from standard input
        bool plusCommands = false; // "+command" words run editor commands
        bool shellOptions = false; // "+o" clusters and "-i", which reads the startup files
    };

    static std::optional<Language> find(const QString& name);
};

} // namespace kolvi
