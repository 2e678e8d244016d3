#pragma once

#include "tools/shellrisk/SimpleShellCommand.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kolvi {

// Splits a shell command line into its simple commands, with the shell's own quoting rules: single,
// double and $'…' quotes, backslashes, line continuations, comments, here-documents, and the
// commands inside $(…), backticks and <(…), which count as simple commands of their own. The
// reserved words before a command (if, !, time -p, coproc NAME, { …) and the words of for, select
// and case headers, case patterns, [[ … ]] and (( … )) are no commands and are left out, though what
// they substitute is not. "((" and "$((" that the shell reads as nested subshells or a command
// substitution are read as it does. Text the shell would reject is read as far as it goes, unless
// what follows would be hidden: an unclosed "((" leaves the line incomplete. Nesting deeper, or a
// line longer, than any real command has is not read at all: the line is then incomplete, so that
// hostile text can neither exhaust the stack nor hide a command past the bound.
// Reading a line takes time in proportion to its length, whatever its shape.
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
        // Arithmetic evaluates a value the line doesn't show (a variable's, a substitution's output),
        // where a subscript ("a[$(cmd)]") runs a command; or a variable is given a value under a name
        // only known when it runs.
        bool evaluatesUnseenValue = false;
        // Variables the line gives a value it doesn't show (read, printf -v, mapfile, getopts, the target
        // of a reference), each as an assignment "NAME=$…" whose value expands.
        QList<SimpleShellCommand::Word> unseenAssignments;
    };

    static Result parse(const QString& line);
    // The shell's reserved words that may begin a simple command, and "in".
    static bool isKeyword(const QString& word);

private:
    using Word = SimpleShellCommand::Word;
    enum class End { line, newline, sequence, caseItem, pipe, groupOpen, groupClose };

    // What the whole line has shown so far, shared by the readers of its nested texts.
    struct Line {
        Result result;
        int nesting = 0;
        // Each name arithmetic evaluates, and whether its first mention gave it a value.
        QHash<QString, bool> firstMentionAssigns;
        QSet<QString> evaluated;
        // Names the line may give a value other than by arithmetic.
        QSet<QString> setOtherwise;
        // Names declared integer: a value given them later is evaluated.
        QSet<QString> integers;
        // References declared without a target: a value given them later names it.
        QSet<QString> references;
    };
    static constexpr qsizetype noCommand = -1;
    struct HereDocument {
        QString delimiter;
        bool expands = true;
        bool stripsTabs = false;
        // Where its lines go: the redirection of a command of the line's result, once that is known.
        qsizetype redirection = -1;
        qsizetype command = noCommand;
        // The nesting of the list its command is in: a substitution's list may end first.
        int nesting = 0;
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

    ShellCommandParser(const QString& text, Line& line);
    ShellCommandParser nested(const QString& text) { return ShellCommandParser(text, m_line); }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const;

    void parseList(bool untilClosingParenthesis);
    void giveUp();
    qsizetype closingParenthesis(qsizetype open);
    bool readDoubleParenthesis(bool forHeader);
    void readArithmetic(qsizetype close);
    void noteExpansionArithmetic(QStringView inside);
    void noteArithmetic(QStringView expression);
    void noteCommand(const QStringList& reserved, const SimpleShellCommand& command);
    void noteAssignment(const Word& word);
    void noteUnseenAssignment(const QString& name);
    void noteSetOtherwise(const Word& word);
    void skipBlanks();
    Word readWord();
    void readSingleQuoted(Word& word);
    void readDoubleQuoted(Word& word, QChar closing);
    void readAnsiCQuoted(Word& word);
    void readDollar(Word& word, bool inDoubleQuotes);
    void readBackticks(Word& word);
    void readSubstitution(Word& word, const QString& shown);
    void skipRegion(QChar opening, const QString& closing);
    void readTest();
    bool skipQuotedOrExpansion();
    void readRedirection(SimpleShellCommand& command, const QString& descriptor = {});
    void readHereDocuments();
    void placeHereDocuments(qsizetype command);

    QString m_text;
    qsizetype m_pos = 0;
    Line& m_line;
    Result& m_result;
    QList<HereDocument> m_hereDocuments;
    // Those whose command is not finished yet, the innermost list's last.
    QList<qsizetype> m_unplacedHereDocuments;
    // The ")" each "(" met so far closes, -1 for none: asked once for every "((".
    QHash<qsizetype, qsizetype> m_closings;
};

} // namespace kolvi
