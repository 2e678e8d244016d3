#pragma once

#include "platform/Console.h"
#include "platform/HttpClient.h"

#include <QString>

namespace kolvi {

class YorbDebugLog;

// Writes every failed answer of every route the program calls, whichever client sent it, to the
// console and the diagnostic log: the method, the address, the status and the beginning of the body,
// so a deployer sees what a service said even where the user is shown only a sentence of ours.
// It hears them while it lives; one at a time.
class FailedAnswerLog {
public:
    // How much of a body a line carries, in characters.
    static constexpr qsizetype bodyLimit = 300;

    FailedAnswerLog(YorbDebugLog& log, Console::Sink console = Console::print);
    ~FailedAnswerLog();
    FailedAnswerLog(const FailedAnswerLog&) = delete;
    FailedAnswerLog& operator=(const FailedAnswerLog&) = delete;

    // "POST https://proxy.example/chat answered 500: <body>", on one line.
    static QString line(const HttpClient::FailedAnswer& answer);

private:
    HttpClient::FailedAnswerHook m_replaced;
};

} // namespace kolvi
