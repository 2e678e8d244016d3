#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

namespace kolvi::test {

// The environment of a user who never ran the program: their own settings, login items and
// single-instance socket, so programs started by tests running at the same time never meet.
QProcessEnvironment freshUserEnvironment(const QTemporaryDir& home);

// The program binary started as a user starts it, its console read as it comes. It is asked to
// quit (and killed if it won't) when the object goes; the test then fails if the program's error
// stream holds a critical message of GLib or of the toolkit, at any time up to its end.
class RunningProgram {
public:
    // Marks the toolkit's own messages in the error stream, before their type ("[qt] warning: …"),
    // so they can be told apart from other libraries'.
    static constexpr const char* toolkitMessageMark = "[qt] ";

    RunningProgram(const QString& program, const QProcessEnvironment& environment, const QStringList& arguments = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // When it was asked to start.
    std::chrono::steady_clock::time_point startedAt() const { return m_startedAt; }
    // Everything it has written to its console so far.
    QString output();
    // Everything it has written to its error stream so far.
    QString errorOutput();
    // Waits until the console holds text after the first `from` characters; true when it came.
    bool waitForOutput(const QString& text, int timeoutMs, qsizetype from = 0);
    // Where each of its threads is, as the debugger sees it, for a report of a program that
    // stopped getting on; says why when it can't be seen.
    QString threadStacks() const;
    // For a report of something it didn't show: where its threads are while it runs, else how it
    // ended and the last of what it wrote to its error stream.
    QString state();
    // The lines of its error stream so far that are critical messages of GLib or the toolkit, or
    // fatal ones, or the toolkit's warning that a network reply was failed twice: each says a
    // library was misused, whatever the program went on to do.
    QStringList criticalMessages();

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
    std::chrono::steady_clock::time_point m_startedAt;
};

} // namespace kolvi::test
