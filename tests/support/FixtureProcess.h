#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>

namespace kolvi::test {

// A fixture window in a process of its own, so its input and its accessibility tree are served by
// another process than the test's. It takes commands one a line and prints what it sees one a line.
class FixtureProcess {
public:
    explicit FixtureProcess(const QString& program, const QStringList& arguments = {},
                            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        });
        m_process.setProcessEnvironment(environment);
        m_process.start(program, arguments);
    }
    ~FixtureProcess()
    {
        m_process.kill();
        m_process.waitForFinished(); // test teardown, not the program's GUI thread
    }
    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;

    // Sends a command and returns the first line printed after it; without a command, the first
    // line not yet answered. Runs the event loop meanwhile (this process may serve the clipboard).
    QString answer(const QString& command = {})
    {
        const qsizetype seen = command.isEmpty() ? m_answered : m_lines.size();
        if (!command.isEmpty())
            m_process.write(command.toUtf8() + '\n');
        if (!QTest::qWaitFor([&] { return m_lines.size() > seen; }, answerDeadlineMs))
            return QStringLiteral("(no answer to %1)").arg(command);
        m_answered = seen + 1;
        return m_lines.at(seen);
    }

    // Waits until the fixture has printed count lines that start with prefix, then returns all of
    // them (fewer when they never came).
    QStringList linesStartingWith(const QString& prefix, qsizetype count = 1)
    {
        (void)QTest::qWaitFor([&] { return matching(prefix).size() >= count; }, answerDeadlineMs);
        return matching(prefix);
    }
    const QStringList& lines() const { return m_lines; }

private:
    // Only a fixture that never answers waits this long: a busy machine can take seconds to start
    // a toolkit application or to pass it input.
    static constexpr int answerDeadlineMs = 30'000;

    QStringList matching(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : m_lines) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

    QProcess m_process;
    QStringList m_lines;
    qsizetype m_answered = 0;
};

} // namespace kolvi::test
