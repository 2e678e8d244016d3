#pragma once

#include "llm/ClaudeAPIEnvironment.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModelStream.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>

namespace kolvi::test {

// Records what the client writes to the diagnostic log and the console.
struct EnvironmentRecorder {
    QStringList turnLog;
    QStringList console;
};

// An environment with the given clock and stored user key whose log and console lines go to recorder;
// always online.
inline ClaudeAPIEnvironment recordingEnvironment(Clock& clock, std::optional<QString> userKey,
                                                 std::shared_ptr<EnvironmentRecorder> recorder)
{
    return {
        [userKey]() -> QCoro::Task<std::optional<QString>> { co_return userKey; },
        &clock,
        [recorder](const QString& line) { recorder->turnLog.append(line); },
        [recorder](const QString& line) { recorder->console.append(line); },
        nullptr,
    };
}

template <typename T> QCoro::Task<void> storeResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    *out = co_await std::move(task);
}

// Runs the event loop until task finishes (or a generous time has passed: then empty).
template <typename T> std::optional<T> finish(QCoro::Task<T> task, int timeoutMs = 15000)
{
    auto out = std::make_shared<std::optional<T>>();
    storeResult(std::move(task), out);
    (void)QTest::qWaitFor([&out] { return out->has_value(); }, timeoutMs);
    return *out;
}

inline QJsonObject jsonBody(const LoopbackHttpServer::Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace kolvi::test
