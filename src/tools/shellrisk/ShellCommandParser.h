#pragma once

#include "tools/shellrisk/SimpleShellCommand.h"

#include <QList>
#include <QString>

namespace kolvi {

// Splits a shell command line into its simple commands, with the shell's own quoting rules: single,
// double and $'…' quotes, backslashes, line continuations, comments, here-documents, and the
// commands inside $(…), backticks and <(…), which count as simple commands of their own. The words
// of for, select and case headers, case patterns, [[ … ]] and (( … )) are no commands and are left
// out, though what they substitute is not. Text the shell would reject is read as far as it goes.
// Nesting deeper, or a line longer, than any real command has is not read at all: the line is then
// incomplete, so that hostile text can neither exhaust the stack nor hide a command past the bound.
class ShellCommandParser {
public:
    static constexpr int nestingLimit = 64;
    static constexpr qsizetype lengthLimit = 1 << 20;

    struct Result {
        QList<SimpleShellCommand> commands;
        // False when the line nests too deep or is too long to be read.
        bool complete = true;
        // A ${name@P} somewhere: the value is expanded as a prompt, which runs the substitutions in it.
        bool expandsPrompt = false;
    };

    static Result parse(const QString& line);
    // The shell's reserved words that may begin a simple command, and "in".
    static bool isKeyword(const QString& word);

private:
    using Word = SimpleShellCommand::Word;
    enum class End { line, newline, sequence, caseItem, pipe, groupOpen, groupClose };
    struct HereDocument {
        QString delimiter;
        bool expands = true;
        bool stripsTabs = false;
    };

    // Counts the nesting the parsers of one line are in; when it passes the limit, the parser
    // stops reading and the line is incomplete.
    class Nesting {
    public:
        Nesting(ShellCommandParser& parser);
        ~Nesting();
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool tooDeep() const { return m_tooDeep; }

    private:
        ShellCommandParser& m_parser;
        bool m_tooDeep;
    };

    ShellCommandParser(const QString& text, Result& result, int& nesting);
    ShellCommandParser nested(const QString& text) { return ShellCommandParser(text, m_result, m_nesting); }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const;

    void parseList(bool untilClosingParenthesis);
    void skipBlanks();
    Word readWord();
    void readSingleQuoted(Word& word);
    void readDoubleQuoted(Word& word, QChar closing);
    void readAnsiCQuoted(Word& word);
    void readDollar(Word& word, bool inDoubleQuotes);
    void readBackticks(Word& word);
    void readSubstitution(Word& word, const QString& shown);
    void skipRegion(QChar opening, const QString& closing);
    void skipTest();
    bool skipQuotedOrExpansion();
    void readRedirection(SimpleShellCommand& command);
    void readHereDocuments();

    QString m_text;
    qsizetype m_pos = 0;
    Result& m_result;
    int& m_nesting;
    QList<HereDocument> m_hereDocuments;
};

} // namespace kolvi
