/*
 * Carries bytes from a child over an extra descriptor. attach() must come before the process
 * starts, as it installs the step that hands over the writing end, and childStarted() after it.
 * From then on readAvailable() drains what has arrived and isClosedByChild() polls for a hang-up.
 */
#include "tools/desktop/posix/ChildPipe.h"

#include <QProcess>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace kolvi {

ChildPipe::ChildPipe() = default;

ChildPipe::~ChildPipe()
{
    childStarted();
    if (m_reading >= 0)
        ::close(m_reading);
}

void ChildPipe::childStarted()
{
    if (m_writing >= 0)
        ::close(std::exchange(m_writing, -1));
}

bool ChildPipe::isClosedByChild() const
{
    pollfd watched{m_reading, POLLIN, 0};
    // As long as this program still holds its writing end, no hang-up is reported. Unread bytes
    // may remain when one is.
    return m_reading < 0 || (::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLHUP | POLLERR)) != 0);
}

bool ChildPipe::attach(QProcess& process, int descriptor, const std::function<void()>& inChild)
{
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_reading = ends[0];
    m_writing = ends[1];
    const int writing = m_writing;
    // dup2 onto the same number would leave close-on-exec set, so that case clears the flag
    // itself. Clearing the status flags makes the child's writes block; the reading end stays
    // non-blocking.
    process.setChildProcessModifier([writing, descriptor, inChild] {
        if (inChild)
            inChild();
        // The copy stays open across exec; the original closes with it.
        if (writing == descriptor)
            ::fcntl(descriptor, F_SETFD, 0);
        else
            ::dup2(writing, descriptor);
        ::fcntl(descriptor, F_SETFL, 0);
    });
    return true;
}

QByteArray ChildPipe::readAvailable()
{
    QByteArray bytes;
    std::array<char, 4096> buffer{};
    while (m_reading >= 0) {
        const ssize_t n = ::read(m_reading, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Ends both when the pipe is empty for now and at its end.
        if (n <= 0)
            break;
        bytes.append(buffer.data(), n);
    }
    return bytes;
}

} // namespace kolvi
