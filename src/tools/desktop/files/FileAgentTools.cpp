/*
 * Puts two tools before the agent, one that reads a text file and one that writes it, and leaves
 * the file work to FileTools. For each, check() takes the values out of the input and returns a
 * function that asks ProtectedFileCheck whether the user must allow the call. execute() takes the
 * values out again, answers with an error when one is missing, and otherwise runs the file work on
 * a worker thread. It passes on whether the call went unasked, so FileTools can tell such a call
 * from an allowed one.
 */
#include "tools/desktop/files/FileAgentTools.h"

#include "tools/desktop/files/FileTools.h"
#include "tools/desktop/files/ProtectedFileCheck.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"
#include "tools/framework/ToolInput.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace kolvi {

namespace {

// Stands in the step's summary when the input has no usable path; it is never used as a path.
const QString unknownPath = QStringLiteral("unknown path");

// What the user is shown when a call asks: the tool and the path, and for a write what it writes.
AgentToolCallCheck asking(const QString& title, std::optional<QString> reason, const QString& shown)
{
    // No reason means no question: the call runs at once.
    return reason ? AgentToolCallCheck::asks(title, shown, *reason) : AgentToolCallCheck::runs();
}

// Holds no state: what a call needs comes from its input and context, so calls don't affect each
// other.
class ReadFileTool : public AgentTool {
public:
    QString name() const override { return QStringLiteral("read_file"); }

    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("read_file"),
                              QStringLiteral("Read the complete text contents of a file on the user's computer. "
                                             "Returns the file contents as a string. Works with code, config files, "
                                             "documents, etc."))
            .string(QStringLiteral("path"),
                    QStringLiteral("Absolute path or tilde-relative path (e.g. ~/Desktop/notes.txt or "
                                   "/home/yoren/project/main.swift)"))
            .required({QStringLiteral("path")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::reading(); }

    std::function<AgentToolCallCheck()> check(const QJsonObject& input) const override
    {
        const std::optional<QString> path = ToolInput::nonEmptyText(input, QStringLiteral("path"));
        if (!path)
            return {};
        // Only this returned function touches the file system, as following links can be slow; the
        // caller can run it off the GUI thread. It owns a copy of the path, so the input may be
        // gone by then.
        return [path = *path] {
            return asking(QStringLiteral("Confirm file read"), ProtectedFileCheck::reasonToRead(path),
                          QStringLiteral("read_file ") + path);
        };
    }

    QString stepSummary(const QJsonObject& input) const override
    {
        return StepSummaryText::textOr(input, QStringLiteral("path"), unknownPath);
    }

    QCoro::Task<AgentToolExecutionResult> execute(AgentToolContext context) override
    {
        // Tested again because check() returns no function for a missing path and so reports no
        // error itself.
        const std::optional<QString> path = ToolInput::nonEmptyText(context.input, QStringLiteral("path"));
        if (!path)
            co_return AgentToolExecutionResult::text(context.toolUseID, QStringLiteral("Missing 'path' parameter."),
                                                     true);
        // The arguments are copied into the task, so the worker thread shares no data with this
        // coroutine. The last one is true when the call ran without the user being asked.
        co_return co_await QtConcurrent::run(&FileTools::readText, context.toolUseID, *path,
                                             context.approval == AgentToolApproval::unasked);
    }
};

// Unlike reading, this counts as acting and needs two values; a call with only one of them writes
// nothing.
class WriteFileTool : public AgentTool {
public:
    QString name() const override { return QStringLiteral("write_file"); }

    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("write_file"),
                              QStringLiteral("Write text content to a file on the user's computer. Creates the file "
                                             "if it doesn't exist. Creates parent directories as needed. Overwrites "
                                             "existing files — confirm with the user before overwriting something "
                                             "important."))
            .string(QStringLiteral("path"), QStringLiteral("Absolute path or tilde-relative path to the file to write"))
            .string(QStringLiteral("content"), QStringLiteral("The complete text content to write to the file"))
            .required({QStringLiteral("path"), QStringLiteral("content")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    std::function<AgentToolCallCheck()> check(const QJsonObject& input) const override
    {
        const std::optional<QString> path = ToolInput::nonEmptyText(input, QStringLiteral("path"));
        // Content is tested for being a string, not for being non-empty: an empty text is a valid
        // call that leaves an empty file, while a missing or non-string value is turned down.
        const QJsonValue content = input.value(QStringLiteral("content"));
        if (!path || !content.isString())
            return {};
        // The user is shown the whole text to be written below the path: for ~/a.txt and the
        // content hi, the first line is write_file ~/a.txt and the second is hi.
        return [path = *path, content = content.toString()] {
            return asking(QStringLiteral("Confirm file write"), ProtectedFileCheck::reasonToWrite(path),
                          QStringLiteral("write_file ") + path + QLatin1Char('\n') + content);
        };
    }

    QString stepSummary(const QJsonObject& input) const override
    {
        return QStringLiteral("→ ") + StepSummaryText::textOr(input, QStringLiteral("path"), unknownPath);
    }

    QCoro::Task<AgentToolExecutionResult> execute(AgentToolContext context) override
    {
        const std::optional<QString> path = ToolInput::nonEmptyText(context.input, QStringLiteral("path"));
        // The same conditions as in check(), so a call that gets no check there ends here with an
        // error and never reaches the disk.
        const QJsonValue content = context.input.value(QStringLiteral("content"));
        if (!path || !content.isString())
            co_return AgentToolExecutionResult::text(context.toolUseID,
                                                     QStringLiteral("Missing 'path' or 'content' parameter."), true);
        co_return co_await QtConcurrent::run(&FileTools::writeText, context.toolUseID, *path, content.toString(),
                                             context.approval == AgentToolApproval::unasked);
    }
};

} // namespace

void FileAgentTools::registerIn(AgentToolRegistry& registry)
{
    registry.add(std::make_unique<ReadFileTool>());
    registry.add(std::make_unique<WriteFileTool>());
}

} // namespace kolvi
