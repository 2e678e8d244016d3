#pragma once

#include "core/YorbDebugLog.h"
#include "support/FakeClock.h"
#include "support/FinishTask.h"
#include "tools/YorbAgentToolExecutor.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kolvi {

inline void PrintTo(const AgentToolExecutionResult& result, std::ostream* os)
{
    *os << "{" << result.toolUseID.toStdString() << ", \"" << result.textContent.toStdString() << "\", "
        << (result.isError ? "error" : "no error") << (result.screenshotImageData ? ", image" : "") << "}";
}

} // namespace kolvi

namespace kolvi::test {

// A temporary home folder for the tools (files, the shell's working folder) and the diagnostic
// log, restored when the test ends.
class TemporaryHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toUtf8());
        m_log = std::make_unique<YorbDebugLog>(m_logFolder.path(), clock);
    }
    void TearDown() override { qputenv("HOME", m_savedHome); }

    QString home() const { return m_home.path(); }
    QString homePath(const QString& name) const { return m_home.filePath(name); }
    YorbDebugLog& log() { return *m_log; }

    // The lines the executor wrote to the diagnostic log so far.
    QStringList logLines()
    {
        m_log->flush();
        QFile file(m_log->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // ask: how the user answers what the call asks while it runs; nobody by default.
    AgentToolExecutionResult run(YorbAgentToolExecutor& executor, const QString& name, const QJsonObject& input,
                                 AgentToolApproval approval = AgentToolApproval::unasked, AgentToolAsk ask = {})
    {
        return finish(executor.execute({QStringLiteral("call-1"), name, input}, approval, std::move(ask)));
    }

    FakeClock clock;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_logFolder;
    QByteArray m_savedHome;
    std::unique_ptr<YorbDebugLog> m_log;
};

} // namespace kolvi::test
