#pragma once

#include "app/FakeBackendAuthClient.h"
#include "core/AuthManager.h"
#include "core/YorbDebugLog.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kolvi::test {

// A loopback stand-in for the proxy endpoint, a signed-in account whose access token is "access",
// a fake clock and a diagnostic log in a temporary folder.
class ProxyTest : public ::testing::Test {
protected:
    ProxyTest() { auth.stored = FakeBackendAuthClient::sessionFor(QStringLiteral("ada@example.com")); }

    QString baseURL() const { return proxy.baseUrl().toString(); }

    void signOut() { auth.stored.reset(); }

    QStringList logLines()
    {
        log.flush();
        QFile file(log.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Runs task while step, called between turns of the event loop, may move the clock on; true when
    // the task finished.
    static bool run(QCoro::Task<> task, const std::function<void()>& step = {})
    {
        auto done = std::make_shared<bool>(false);
        auto runner = [](QCoro::Task<> inner, std::shared_ptr<bool> finished) -> QCoro::Task<> {
            co_await inner;
            *finished = true;
        }(std::move(task), done);
        return QTest::qWaitFor(
            [&] {
                if (!*done && step)
                    step();
                return *done;
            },
            10000);
    }

    // Adds one to finished when task has run to its end.
    static QCoro::Task<> countWhenDone(QCoro::Task<> task, int& finished)
    {
        co_await task;
        ++finished;
    }

    LoopbackHttpServer proxy;
    FakeClock clock;
    FakeBackendAuthClient auth;
    AuthManager authManager{auth, QStringLiteral("http://127.0.0.1:1"), clock};
    QTemporaryDir logFolder;
    YorbDebugLog log{logFolder.path(), clock};
};

} // namespace kolvi::test
