#include "tools/desktop/shell/net/bus/BusRelay.h"

#include "platform/LocalSocketAddress.h"
#include "tools/desktop/posix/FileDescriptor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

using namespace kolvi;

namespace {

// A relay in front of a stand-in for the filter that the test answers itself, line by line.
class BusRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_filter = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = *LocalSocketAddress::of(m_folder.filePath("filter"));
        ASSERT_EQ(::bind(m_filter.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(m_filter.get(), 8), 0);
        ASSERT_EQ(m_relay.start(m_folder.filePath("bus"), m_folder.filePath("filter")), std::nullopt);
    }

    FileDescriptor connectClient()
    {
        FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = *LocalSocketAddress::of(m_folder.filePath("bus"));
        EXPECT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return client;
    }

    FileDescriptor acceptAtFilter()
    {
        return FileDescriptor(::accept4(m_filter.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

    // What one read gives once something arrived, as the filter reads it.
    static QByteArray readOnce(const FileDescriptor& fd)
    {
        pollfd watched{fd.get(), POLLIN, 0};
        if (::poll(&watched, 1, 30'000) != 1)
            return {};
        std::array<char, 4096> buffer{};
        const ssize_t got = ::recv(fd.get(), buffer.data(), buffer.size(), 0);
        return got > 0 ? QByteArray(buffer.data(), got) : QByteArray();
    }

    // Reads until size bytes arrived.
    static QByteArray readAll(const FileDescriptor& fd, qsizetype size)
    {
        QByteArray bytes;
        while (bytes.size() < size) {
            const QByteArray more = readOnce(fd);
            if (more.isEmpty())
                break;
            bytes += more;
        }
        return bytes;
    }

    static void write(const FileDescriptor& fd, const QByteArray& bytes)
    {
        ASSERT_EQ(::send(fd.get(), bytes.constData(), bytes.size(), MSG_NOSIGNAL), bytes.size());
    }

    QTemporaryDir m_folder;
    FileDescriptor m_filter;
    BusRelay m_relay;
};

// sd-bus writes its whole authentication at once; the filter gets it a line at a time, each once it
// answered the one before, and BEGIN with the first message after it. Descriptors are refused as a
// bus without them refuses them.
TEST_F(BusRelayTest, HandsTheFilterTheAuthenticationALineAtATimeThenPassesTheBytes)
{
    const FileDescriptor client = connectClient();
    write(client, QByteArray("\0AUTH EXTERNAL\r\nDATA\r\nNEGOTIATE_UNIX_FD\r\nBEGIN\r\n", 48) + "hello");
    const FileDescriptor filter = acceptAtFilter();
    ASSERT_TRUE(filter.isOpen());

    EXPECT_EQ(readOnce(filter), QByteArray("\0AUTH EXTERNAL\r\n", 16));
    write(filter, "DATA\r\n");
    EXPECT_EQ(readOnce(filter), "DATA\r\n");
    write(filter, "OK 0123456789abcdef\r\n");
    EXPECT_EQ(readAll(filter, 12), "BEGIN\r\nhello");
    const QByteArray answers = "DATA\r\nOK 0123456789abcdef\r\nERROR\r\n";
    EXPECT_EQ(readAll(client, answers.size()), answers);

    write(filter, "reply");
    EXPECT_EQ(readAll(client, 5), "reply");
    // A descriptor sent anyway goes no further than the relay.
    const FileDescriptor sent(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    char byte = 'm';
    iovec part{&byte, 1};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    const int descriptor = sent.get();
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof descriptor);
    ASSERT_EQ(::sendmsg(client.get(), &message, MSG_NOSIGNAL), 1);
    std::array<char, CMSG_SPACE(sizeof(int))> received{};
    message.msg_control = received.data();
    message.msg_controllen = received.size();
    pollfd watched{filter.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&watched, 1, 30'000), 1);
    ASSERT_EQ(::recvmsg(filter.get(), &message, 0), 1);
    EXPECT_EQ(byte, 'm');
    EXPECT_EQ(message.msg_controllen, 0U);
}

TEST_F(BusRelayTest, AClientThatEndsEndsItsConnectionToTheFilter)
{
    FileDescriptor client = connectClient();
    write(client, QByteArray("\0AUTH EXTERNAL 30\r\n", 19));
    const FileDescriptor filter = acceptAtFilter();
    EXPECT_EQ(readOnce(filter), QByteArray("\0AUTH EXTERNAL 30\r\n", 19));
    client = FileDescriptor();
    pollfd watched{filter.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&watched, 1, 30'000), 1);
    char byte = 0;
    EXPECT_EQ(::recv(filter.get(), &byte, 1, 0), 0) << "the end of the stream";
    EXPECT_TRUE(m_relay.isRunning());
}

} // namespace
