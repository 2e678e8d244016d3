#pragma once

#include "tools/SimpleShellCommand.h"

#include <QList>
#include <QString>

namespace kolvi {

// Splits a shell command line into its simple commands, with the shell's own quoting rules: single,
// double and $'…' quotes, backslashes, line continuations, comments, here-documents, and the
// commands inside $(…), backticks and <(…), which count as simple commands of their own. The words
// of for, select and case headers, case patterns, [[ … ]] and (( … )) are no commands and are left
// out, though what they substitute is not. Text the shell would reject is read as far as it goes.
class ShellCommandParser {
public:
    static QList<SimpleShellCommand> parse(const QString& line);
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

    ShellCommandParser(const QString& text, QList<SimpleShellCommand>& found);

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
    QList<SimpleShellCommand>& m_found;
    QList<HereDocument> m_hereDocuments;
};

} // namespace kolvi
