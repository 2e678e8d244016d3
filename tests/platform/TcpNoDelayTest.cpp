/*
 * Opens one socket of each relevant kind in this process, lets the code under test go over the
 * open descriptors, and asks the kernel which of them now have TCP_NODELAY. Only the two ends of
 * the TCP connection may change.
 */
#include "platform/TcpNoDelay.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kolvi;

namespace {

int noDelay(qintptr fd)
{
    // Stays -1 when getsockopt fails, as it does on a socket that isn't TCP, which keeps that case
    // apart from 0 for off.
    int value = -1;
    socklen_t length = sizeof value;
    getsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &value, &length);
    return value;
}

} // namespace

TEST(TcpNoDelayTest, SetsItOnTcpConnectionsOnlyAndOnce)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listening.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listening.hasPendingConnections(); }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 10'000));
    std::unique_ptr<QTcpSocket> accepted(listening.nextPendingConnection());
    QUdpSocket datagrams;
    ASSERT_TRUE(datagrams.bind(QHostAddress::LocalHost));
    // A stream socket that isn't TCP: checking for SOCK_STREAM alone would not tell it from a
    // connection.
    int local[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, local), 0);
    ASSERT_EQ(noDelay(client.socketDescriptor()), 0);

    // A lower bound, since the process may hold other TCP connections besides this pair.
    EXPECT_GE(TcpNoDelay::applyToOpenConnections(), 2);
    EXPECT_EQ(noDelay(client.socketDescriptor()), 1);
    EXPECT_EQ(noDelay(accepted->socketDescriptor()), 1);
    EXPECT_EQ(noDelay(listening.socketDescriptor()), 0);
    EXPECT_EQ(noDelay(datagrams.socketDescriptor()), -1);
    EXPECT_EQ(noDelay(local[0]), -1);
    EXPECT_EQ(TcpNoDelay::applyToOpenConnections(), 0);
    close(local[0]);
    close(local[1]);
}
