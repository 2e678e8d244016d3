#pragma once

#include <QByteArray>

#include <functional>

class QProcess;

namespace kolvi {

// A pipe from a child process to this program on a descriptor number the child is told of, beside
// its standard streams. The reading end stays open until this object goes, so a child that watches
// its end (a filter that stops when it is closed) lives as long as it.
class ChildPipe {
public:
    ChildPipe();
    ~ChildPipe();
    ChildPipe(const ChildPipe&) = delete;
    ChildPipe& operator=(const ChildPipe&) = delete;

    // Makes the pipe and gives its writing end to the process, started later, as descriptor;
    // inChild runs there first. No other program started meanwhile gets it: it is closed on every
    // exec but the child's. False when no pipe could be made.
    bool attach(QProcess& process, int descriptor, const std::function<void()>& inChild);
    // Called once the child started or failed to: this program's copy of the writing end goes, so
    // the reading end sees the end of the child's.
    void childStarted();
    // Whether the child's end is closed: it ended, or closed it.
    bool isClosedByChild() const;
    // What the child wrote so far, without waiting.
    QByteArray readAvailable();
    // The reading end, to be watched; -1 before attach.
    int descriptor() const { return m_reading; }

private:
    int m_reading = -1;
    int m_writing = -1;
};

} // namespace kolvi
