/*
 * Breaks a line of shell text into its simple commands, among them those inside subshells,
 * substitutions and here-documents, and gathers them in one result. One position moves through the
 * text: the list reader splits commands at operators, and a word that holds "$(…)" calls the list
 * reader again, so inner commands land before the outer one. On the way it notes which variables
 * arithmetic evaluates and how the line sets them; these notes are weighed once the line is read.
 * Giving up marks the result incomplete and moves to the end of the text, which stops the loops.
 */
#include "tools/shellrisk/ShellCommandParser.h"

#include "tools/shellrisk/ShellArithmetic.h"
#include "tools/shellrisk/ShellVariableBuiltins.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace kolvi {

namespace {

bool isBlank(QChar c)
{
    // A newline is no blank here: it ends a command and starts the bodies of pending
    // here-documents.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isNameStart(QChar c)
{
    // The shell takes only ASCII letters in names, while isLetter accepts those of other scripts
    // too.
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter());
}

bool isNameCharacter(QChar c)
{
    return isNameStart(c) || (c.unicode() < 128 && c.isDigit());
}

// "name=" or "name[index]+=", the start of an array assignment when "(" follows.
bool isAssignmentPrefix(const SimpleShellCommand::Word& word)
{
    static const QRegularExpression prefix(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\[[^]]*\\])?\\+?=$"));
    return !word.expands && prefix.match(word.text).hasMatch();
}

// Whether `word`, read where a command may begin after the reserved words before it, is reserved too.
bool isReservedAfter(const QStringList& reserved, const SimpleShellCommand::Word& word)
{
    // Quoting takes a word's special meaning away: "if" in quotes is a command name.
    if (word.quoted || word.expands)
        return false;
    const QString last = reserved.isEmpty() ? QString() : reserved.last();
    if (last == u"function")
        return true; // the function's name
    // "time -p -- ls" keeps time, -p and "--" as reserved words, so that ls is still found as the
    // command.
    if (word.text == u"--")
        return last == u"time" || (last == u"-p" && reserved.size() >= 2 && reserved[reserved.size() - 2] == u"time");
    if (word.text == u"-p")
        return last == u"time";
    return ShellCommandParser::isKeyword(word.text) || word.text == u"function";
}

// The reserved words that open a compound command, which "coproc NAME" may run.
bool opensCompoundCommand(const SimpleShellCommand::Word& word)
{
    static const QSet<QString> openings{"{", "if", "while", "until", "for", "select", "case"};
    return !word.quoted && !word.expands && openings.contains(word.text);
}

// The word that says what the words after it are: a header's reserved word, else the command's name.
QString headOf(const QStringList& reserved, const QList<SimpleShellCommand::Word>& words)
{
    // The whole list is searched because other reserved words may come first, as in "do for x in
    // a". An "esac" read where a pattern could stand arrives as an ordinary word and is found by
    // the last line.
    for (const QString& word : reserved) {
        if (word == u"case" || word == u"esac" || word == u"for" || word == u"select")
            return word;
    }
    return words.isEmpty() ? QString() : words.first().text;
}

// "for name do …" needs no ";" before its body.
bool endsLoopHeader(const QStringList& reserved, const QList<SimpleShellCommand::Word>& words,
                    const SimpleShellCommand::Word& word)
{
    if (words.size() != 1 || word.quoted || word.text != u"do")
        return false;
    const QString head = headOf(reserved, words);
    return head == u"for" || head == u"select";
}

bool isAssignmentWord(const SimpleShellCommand::Word& word)
{
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\[[^]]*\\])?\\+?="));
    const QRegularExpressionMatch match = assignment.match(word.text);
    return match.hasMatch() && !(word.expands && word.text.left(match.capturedEnd()).contains(u'$'));
}

} // namespace

bool ShellCommandParser::isKeyword(const QString& word)
{
    static const QSet<QString> keywords{
        QStringLiteral("if"),    QStringLiteral("then"), QStringLiteral("else"),   QStringLiteral("elif"),
        QStringLiteral("fi"),    QStringLiteral("do"),   QStringLiteral("done"),   QStringLiteral("while"),
        QStringLiteral("until"), QStringLiteral("for"),  QStringLiteral("select"), QStringLiteral("in"),
        QStringLiteral("case"),  QStringLiteral("esac"), QStringLiteral("!"),      QStringLiteral("{"),
        QStringLiteral("}"),     QStringLiteral("time"), QStringLiteral("coproc"),
    };
    return keywords.contains(word);
}

// Counts one level for as long as the object lives. The count rises even past the limit, because
// the destructor lowers it in every case.
ShellCommandParser::Nesting::Nesting(ShellCommandParser& parser)
    : m_parser(parser)
    , m_tooDeep(++parser.m_line.nesting > nestingLimit)
{
    if (m_tooDeep)
        m_parser.giveUp();
}

ShellCommandParser::Nesting::~Nesting()
{
    --m_parser.m_line.nesting;
}

ShellCommandParser::ShellCommandParser(const QString& text, Line& line)
    : m_text(text)
    , m_line(line)
    , m_result(line.result)
{
}

ShellCommandParser::Result ShellCommandParser::parse(const QString& text)
{
    Line line;
    // Too long a text is refused unread: the result is incomplete and holds no commands.
    if (text.size() > lengthLimit) {
        line.result.complete = false;
        return line.result;
    }
    ShellCommandParser(text, line).parseList(false);
    // A name arithmetic evaluates holds a number only when the line gives it none but numbers, and one
    // before it is first evaluated.
    for (const QString& name : std::as_const(line.evaluated)) {
        // "i=0; ((i++))" passes, as i is first given a number and then nothing but numbers.
        // "((i++))" alone fails the first test, and "i=0; read i; ((i++))" fails the second.
        if (!line.firstMentionAssigns.value(name) || line.setOtherwise.contains(name))
            line.result.evaluatesUnseenValue = true;
    }
    return line.result;
}

QChar ShellCommandParser::peek(qsizetype ahead) const
{
    // Past the end this gives a null QChar, so callers can look ahead without checking the length.
    const qsizetype at = m_pos + ahead;
    return at < m_text.size() ? m_text.at(at) : QChar();
}

void ShellCommandParser::giveUp()
{
    // Commands found so far stay in the result.
    m_result.complete = false;
    m_pos = m_text.size();
}

void ShellCommandParser::skipBlanks()
{
    // A backslash before a newline joins two lines, so the pair is passed like a blank.
    while (!atEnd()) {
        if (isBlank(peek()))
            ++m_pos;
        else if (peek() == u'\\' && peek(1) == u'\n')
            m_pos += 2;
        else
            return;
    }
}

// untilClosingParenthesis is set for the inside of a substitution: the list then ends just past
// the first ")" that neither closes a group opened here nor ends a case pattern.
void ShellCommandParser::parseList(bool untilClosingParenthesis)
{
    const Nesting nesting(*this);
    if (nesting.tooDeep())
        return;
    SimpleShellCommand command;
    // The reserved words before the command's first word.
    QStringList reserved;
    // The word after "coproc": the name of the compound command after it, else the command's name.
    std::optional<Word> coprocWord;
    // Survives a finish that has nothing to close, so in "a | (b)" the "(" does not clear it and b
    // is marked as reading from the pipe.
    bool inputFromPipe = false;
    int groups = 0;
    // Innermost last: whether the next words up to ")" are a case pattern.
    QList<bool> casePatternNext;

    const auto settleCoprocWord = [&](bool isName) {
        if (coprocWord && !isName)
            command.words.prepend(*coprocWord);
        coprocWord.reset();
    };
    const auto finish = [&](End end) {
        settleCoprocWord(false);
        if (!command.isEmpty() || !reserved.isEmpty()) {
            const QString head = headOf(reserved, command.words);
            bool isCommand = false;
            // A case header, its patterns and "esac" are no commands. For "case x in a) b;; esac"
            // the header ends at ")", so false is pushed and b is read as a command; ";;" turns
            // the flag to true for the next pattern, and "esac" removes it. With a newline after
            // "in", true is pushed, as the first pattern is still to come.
            if (head == u"case")
                casePatternNext.append(end != End::groupClose);
            else if (head == u"esac" && !casePatternNext.isEmpty())
                casePatternNext.removeLast();
            else if (!casePatternNext.isEmpty() && casePatternNext.last() && end == End::groupClose)
                casePatternNext.last() = false;
            else
                isCommand = head != u"for" && head != u"select";
            // Headers are noted too, since a for gives its variable values.
            noteCommand(reserved, command);
            if (isCommand && !command.isEmpty()) {
                command.inputFromPipe = inputFromPipe;
                m_result.commands.append(command);
            }
            // Must follow the append, as a here-document is tied to its command by the index in
            // the result.
            placeHereDocuments(isCommand && !command.isEmpty() ? m_result.commands.size() - 1 : noCommand);
            inputFromPipe = false;
        }
        if (end == End::pipe)
            inputFromPipe = true;
        if (end == End::caseItem && !casePatternNext.isEmpty())
            casePatternNext.last() = true;
        command = {};
        reserved.clear();
    };

    for (;;) {
        skipBlanks();
        if (atEnd()) {
            finish(End::line);
            return;
        }
        const QChar c = peek();
        const QChar next = peek(1);
        const bool inPattern = !casePatternNext.isEmpty() && casePatternNext.last();
        // Reserved words count only here: in "echo if" the "if" is a plain argument, and in a
        // pattern "if)" it is no keyword.
        const bool atCommandStart = command.words.isEmpty() && !inPattern;
        // A "#" starts a comment only where a word could begin; within a word, as in "a#b",
        // readWord takes it.
        if (c == u'#') {
            while (!atEnd() && peek() != u'\n')
                ++m_pos;
        } else if (c == u'\n') {
            ++m_pos;
            // The command has to be in the result before the bodies are read, for they are stored
            // in its redirections.
            finish(End::newline);
            readHereDocuments();
        } else if (c == u';') {
            ++m_pos;
            // ";;", ";&" and ";;&" end a case item, so a pattern or "esac" comes next; a single
            // ";" only separates commands.
            const bool endsCaseItem = peek() == u';' || peek() == u'&';
            while (peek() == u';' || peek() == u'&')
                ++m_pos;
            finish(endsCaseItem ? End::caseItem : End::sequence);
        } else if (c == u'&' && next != u'>') {
            m_pos += next == u'&' ? 2 : 1;
            finish(End::sequence);
        } else if (c == u'|') {
            m_pos += next == u'|' || next == u'&' ? 2 : 1;
            // "|&" pipes as "|" does, while "||" only separates.
            finish(next == u'|' ? End::sequence : End::pipe);
        } else if (c == u'(' && next == u'(' && command.words.isEmpty()
                   && readDoubleParenthesis(!reserved.isEmpty() && reserved.last() == u"for")) {
            // Arithmetic, read and done: "<" and ">" in it compared numbers. A for header may end here.
            settleCoprocWord(true);
            if (!reserved.isEmpty() && reserved.last() == u"for")
                finish(End::sequence);
        } else if (c == u'(') {
            ++m_pos;
            settleCoprocWord(true);
            // The optional "(" before a case pattern, as in "(a) b;;", is not a group, and the
            // pattern's ")" isn't counted either.
            if (!(inPattern && command.isEmpty() && reserved.isEmpty()))
                ++groups;
            finish(End::groupOpen);
        } else if (c == u')') {
            ++m_pos;
            if (!inPattern && groups == 0 && untilClosingParenthesis) {
                finish(End::line);
                return;
            }
            if (!inPattern && groups > 0)
                --groups;
            finish(End::groupClose);
        } else if (((c == u'<' || c == u'>') && next != u'(') || (c == u'&' && next == u'>')) {
            readRedirection(command);
        } else {
            const qsizetype before = m_pos;
            const Word word = readWord();
            static const QRegularExpression descriptor(
                QStringLiteral("^([0-9]+|\\{[A-Za-z_][A-Za-z0-9_]*(\\[.*\\])?\\})$"));
            // The word must touch the operator, and no blanks were skipped after it: in "2>f" the
            // 2 is a descriptor, in "2 >f" an argument.
            if (!word.quoted && (peek() == u'<' || peek() == u'>') && peek(1) != u'('
                && descriptor.match(word.text).hasMatch()) {
                if (word.text.contains(u'['))
                    noteArithmetic(QStringView(word.text).sliced(word.text.indexOf(u'[')));
                readRedirection(command, word.text);
            } else if (!word.quoted && word.text == u"[[" && command.words.isEmpty()) {
                settleCoprocWord(true);
                readTest();
            } else if (m_pos == before) {
                ++m_pos; // nothing the shell would accept here
            } else if (coprocWord) {
                const bool named = opensCompoundCommand(word);
                settleCoprocWord(named);
                if (named)
                    reserved.append(word.text);
                else
                    command.words.append(word);
            } else if (endsLoopHeader(reserved, command.words, word)) {
                finish(End::sequence);
                reserved.append(word.text);
            } else if (atCommandStart && isReservedAfter(reserved, word)) {
                reserved.append(word.text);
            } else if (atCommandStart && !reserved.isEmpty() && reserved.last() == u"coproc") {
                // Held back until the next word shows whether this one names the coprocess
                // ("coproc N {") or is the command itself ("coproc ls -l").
                coprocWord = word;
            } else {
                command.words.append(word);
            }
        }
    }
}

// What "((" at m_pos opens, decided as the shell does: arithmetic when the ")" that closes its second
// "(" is followed by another, else two subshells, one inside the other. False for the subshells, which
// the caller reads; the line is incomplete when the second "(" is never closed.
bool ShellCommandParser::readDoubleParenthesis(bool forHeader)
{
    // The second "(" is the one to match. In "((1+2))" its ")" has another right after it; in
    // "((a) ; b)" it hasn't.
    const qsizetype close = closingParenthesis(m_pos + 1);
    if (close >= 0 && close + 1 < m_text.size() && m_text.at(close + 1) == u')') {
        m_pos += 2;
        readArithmetic(close);
        return true;
    }
    // True here doesn't mean that arithmetic was read: giveUp has moved to the end, and the caller
    // must not go on to read subshells.
    if (close < 0 || forHeader) {
        giveUp();
        return true;
    }
    return false;
}

// Reads the arithmetic up to `close`, the first of the two ")" that end it, and past them.
void ShellCommandParser::readArithmetic(qsizetype close)
{
    const Nesting nesting(*this);
    if (nesting.tooDeep())
        return;
    const qsizetype start = m_pos;
    // Quotes and expansions are read, not just skipped, so the commands of a "$(…)" within the
    // arithmetic reach the result.
    while (m_pos < close) {
        if (!skipQuotedOrExpansion())
            ++m_pos;
    }
    // Both ways of matching must agree on where the arithmetic ends. Stepping past the closing
    // position means they don't, and the line is given up.
    if (m_pos != close) {
        giveUp();
        return;
    }
    noteArithmetic(QStringView(m_text).sliced(start, close - start));
    m_pos = close + 2;
}

// Where the ")" is that closes the "(" at `open`, matched as the shell matches them while it reads:
// quotes, escapes and the insides of ${…} hide parentheses. Every "(" passed on the way is matched
// too and remembered, so that nested openings are each matched once; -1 when none closes it.
qsizetype ShellCommandParser::closingParenthesis(qsizetype open)
{
    // Failures are remembered as well, as -1. Without the memory, each level of "((((…" would scan
    // the rest of the text again.
    if (const auto known = m_closings.constFind(open); known != m_closings.cend())
        return *known;
    enum class Context { parentheses, doubleQuotes, braces };
    struct Opening {
        Context context;
        qsizetype at;
    };
    const qsizetype size = m_text.size();
    const auto at = [&](qsizetype i) { return i < size ? m_text.at(i) : QChar(); };
    // Returns the position past the closing character. A backslash hides the character after it,
    // except in single quotes, where it is ordinary.
    const auto skipTo = [&](qsizetype from, QChar closing) {
        qsizetype i = from;
        while (i < size && m_text.at(i) != closing)
            i += m_text.at(i) == u'\\' && closing != u'\'' ? 2 : 1;
        return i + 1;
    };
    QList<Opening> openings{{Context::parentheses, open}};
    qsizetype i = open + 1;
    while (!openings.isEmpty() && i < size) {
        const QChar c = m_text.at(i);
        const Context context = openings.last().context;
        const QChar next = at(i + 1);
        if (c == u'\\') {
            i += 2;
            continue;
        }
        // Tested before the double-quote context, because "$(" and "${" open inside double quotes
        // too. The remembered position is that of the bracket, not of the "$".
        if (c == u'$' && (next == u'(' || next == u'{')) {
            openings.append({next == u'(' ? Context::parentheses : Context::braces, i + 1});
            i += 2;
            continue;
        }
        if (c == u'`') {
            i = skipTo(i + 1, u'`');
            continue;
        }
        if (context == Context::doubleQuotes) {
            if (c == u'"')
                openings.removeLast();
            ++i;
            continue;
        }
        if (c == u'\'') {
            i = skipTo(i + 1, u'\'');
            continue;
        }
        // Unlike plain single quotes, $'…' lets a backslash escape the quote that would end it.
        // Within double quotes the form has no meaning, so this test comes after that context is
        // dealt with.
        if (c == u'$' && next == u'\'') {
            qsizetype k = i + 2;
            while (k < size && m_text.at(k) != u'\'')
                k += m_text.at(k) == u'\\' ? 2 : 1;
            i = k + 1;
            continue;
        }
        if (c == u'"') {
            openings.append({Context::doubleQuotes, i});
        } else if (c == u'(' && context == Context::parentheses) {
            // Inside ${…} parentheses are ordinary text, so the ")" of "${x:-)}" closes nothing.
            openings.append({Context::parentheses, i});
        } else if (c == u')' && context == Context::parentheses) {
            m_closings.insert(openings.takeLast().at, i);
        } else if (c == u'{' && context == Context::braces) {
            openings.append({Context::braces, i});
        } else if (c == u'}' && context == Context::braces) {
            openings.removeLast();
        }
        ++i;
    }
    // Openings still on the stack ran to the end of the text unclosed.
    for (const Opening& opening : std::as_const(openings)) {
        if (opening.context == Context::parentheses)
            m_closings.insert(opening.at, -1);
    }
    return m_closings.value(open, -1);
}

SimpleShellCommand::Word ShellCommandParser::readWord()
{
    Word word;
    bool inBrackets = false;
    bool inBraces = false;
    bool braceList = false;
    while (!atEnd()) {
        const QChar c = peek();
        const QChar next = peek(1);
        // Stops in front of the character that ends the word without consuming it. Called at such
        // a character, it returns an empty word and leaves the position unchanged, which callers
        // test for.
        if (isBlank(c) || c == u'\n' || c == u';' || c == u'&' || c == u'|' || c == u')')
            break;
        if (c == u'\\' && next == u'\n') {
            m_pos += 2;
        } else if ((c == u'<' || c == u'>') && next == u'(') {
            m_pos += 2;
            readSubstitution(word, c + QStringLiteral("(…)"));
        } else if (c == u'(' && isAssignmentPrefix(word)) {
            // The elements of the array are left out of the word's text, but substitutions among
            // them are still read for their commands.
            ++m_pos;
            skipRegion(u'(', QStringLiteral(")"));
            word.text += QStringLiteral("(…)");
        } else if (c == u'<' || c == u'>' || c == u'(') {
            break;
        } else if (c == u'\'') {
            readSingleQuoted(word);
        } else if (c == u'"') {
            ++m_pos;
            readDoubleQuoted(word, u'"');
        } else if (c == u'\\') {
            ++m_pos;
            word.quoted = true;
            word.text += atEnd() ? u'\\' : m_text.at(m_pos++);
        } else if (c == u'$') {
            readDollar(word, false);
        } else if (c == u'`') {
            readBackticks(word);
        } else {
            // Quoted characters go through other branches, so these ones are active. "{a,b}" and
            // "{1..3}" count at their "}", while a bare "{}" holds no list and doesn't.
            if (c == u'*' || c == u'?' || (c == u']' && inBrackets) || (c == u'}' && braceList))
                word.globs = true;
            inBrackets = inBrackets || c == u'[';
            inBraces = inBraces || c == u'{';
            braceList = braceList || (inBraces && (c == u',' || (c == u'.' && next == u'.')));
            word.text += c;
            ++m_pos;
        }
    }
    return word;
}

void ShellCommandParser::readSingleQuoted(Word& word)
{
    word.quoted = true;
    const qsizetype closing = m_text.indexOf(u'\'', m_pos + 1);
    const qsizetype end = closing < 0 ? m_text.size() : closing;
    word.text += m_text.mid(m_pos + 1, end - m_pos - 1);
    m_pos = closing < 0 ? end : end + 1;
}

// A null closing character means that only the end of the text closes the region, as for a
// here-document's body, where a double quote is ordinary.
void ShellCommandParser::readDoubleQuoted(Word& word, QChar closing)
{
    // The depth needs no test here: when it is too great, the position is already at the end and
    // the loop doesn't run.
    const Nesting nesting(*this);
    word.quoted = true;
    while (!atEnd()) {
        const QChar c = peek();
        const QChar next = peek(1);
        if (!closing.isNull() && c == closing) {
            ++m_pos;
            return;
        }
        if (c == u'\\' && next == u'\n') {
            m_pos += 2;
        } else if (c == u'\\' && (next == u'$' || next == u'`' || next == u'"' || next == u'\\')) {
            // Before other characters the backslash stays in the text, so "\n" in double quotes
            // remains two characters.
            word.text += next;
            m_pos += 2;
        } else if (c == u'$') {
            readDollar(word, true);
        } else if (c == u'`') {
            readBackticks(word);
        } else {
            word.text += c;
            ++m_pos;
        }
    }
}

// Decodes the escapes so that the word's text is what the shell would use: $'\x6cs' becomes "ls".
// The position must be past the opening quote.
void ShellCommandParser::readAnsiCQuoted(Word& word)
{
    word.quoted = true;
    // Reads up to maxDigits digits and leaves the first character that isn't one. Without a single
    // digit there is no value, and the escape is kept as written.
    const auto number = [this](int base, int maxDigits) -> std::optional<char32_t> {
        char32_t value = 0;
        int digits = 0;
        while (digits < maxDigits && !atEnd()) {
            bool ok = false;
            const uint digit = QString(peek()).toUInt(&ok, base);
            if (!ok)
                break;
            value = value * base + digit;
            ++digits;
            ++m_pos;
        }
        return digits ? std::optional<char32_t>(value) : std::nullopt;
    };
    while (!atEnd()) {
        const QChar c = m_text.at(m_pos++);
        if (c == u'\'')
            return;
        if (c != u'\\' || atEnd()) {
            word.text += c;
            continue;
        }
        const QChar escaped = m_text.at(m_pos++);
        std::optional<char32_t> code;
        switch (escaped.unicode()) {
        case 'a':
            code = U'\a';
            break;
        case 'b':
            code = U'\b';
            break;
        case 'e':
        case 'E':
            code = U'\x1b';
            break;
        case 'f':
            code = U'\f';
            break;
        case 'n':
            code = U'\n';
            break;
        case 'r':
            code = U'\r';
            break;
        case 't':
            code = U'\t';
            break;
        case 'v':
            code = U'\v';
            break;
        case '\\':
        case '\'':
        case '"':
        case '?':
            code = escaped.unicode();
            break;
        case 'c':
            // A control character keeps the low five bits: "A" is 0x41, which gives 0x01.
            if (!atEnd())
                code = m_text.at(m_pos++).unicode() & 0x1f;
            break;
        case 'x':
            code = number(16, 2);
            break;
        case 'u':
            code = number(16, 4);
            break;
        case 'U':
            code = number(16, 8);
            break;
        default:
            if (escaped >= u'0' && escaped <= u'7') {
                // Steps back, because the first octal digit has been taken already: "\101" gives
                // 1*64 + 0*8 + 1 = 65, an "A".
                --m_pos;
                code = number(8, 3);
            }
        }
        if (code)
            word.text += QString::fromUcs4(&*code, 1);
        else
            word.text += QStringLiteral("\\") + escaped;
    }
}

void ShellCommandParser::readDollar(Word& word, bool inDoubleQuotes)
{
    const QChar next = peek(1);
    // $'…' and $"…" are ways of quoting, so they don't count as expansions, and neither does a
    // lone "$".
    const bool expands = next == u'(' || next == u'{' || next == u'[' || isNameStart(next) || next.isDigit()
        || QStringLiteral("@*#?$!-").contains(next);
    word.expands = word.expands || expands;
    if (next == u'(' && peek(2) == u'(') {
        // "$((" is ambiguous in the way "((" is, and the same look at the character after the
        // closing ")" decides it.
        const qsizetype close = closingParenthesis(m_pos + 2);
        if (close < 0) {
            giveUp();
        } else if (close + 1 < m_text.size() && m_text.at(close + 1) == u')') {
            m_pos += 3;
            readArithmetic(close);
            word.text += QStringLiteral("$((…))");
        } else {
            // "$((cmd) )": a command substitution whose command is a subshell.
            m_pos += 2;
            readSubstitution(word, QStringLiteral("$(…)"));
        }
    } else if (next == u'(') {
        m_pos += 2;
        readSubstitution(word, QStringLiteral("$(…)"));
    } else if (next == u'[') {
        m_pos += 2;
        const qsizetype start = m_pos;
        skipRegion(u'[', QStringLiteral("]"));
        // The position is one past the "]", hence the 1 taken off. With "$[" at the very end of
        // the text the length would be -1, so it is held at 0.
        noteArithmetic(QStringView(m_text).sliced(start, std::max<qsizetype>(0, m_pos - 1 - start)));
        word.text += QStringLiteral("$[…]");
    } else if (next == u'{') {
        m_pos += 2;
        const qsizetype start = m_pos;
        skipRegion(u'{', QStringLiteral("}"));
        const QStringView inside = QStringView(m_text).sliced(start, m_pos - start);
        // ${x@P} expands the value of x as a prompt string, in which the shell runs substitutions.
        if (inside.endsWith(QStringLiteral("@P}")))
            m_result.expandsPrompt = true;
        // ${name=value} and ${name:=value} give the name a value.
        static const QRegularExpression name(QStringLiteral("^!?([A-Za-z_][A-Za-z0-9_]*)"));
        const QRegularExpressionMatch named = name.match(inside);
        // The operator isn't looked at, so a plain ${n} also puts n among the names that may hold
        // something other than a number.
        if (named.hasMatch())
            m_line.setOtherwise.insert(named.captured(1));
        noteExpansionArithmetic(inside.endsWith(u'}') ? inside.chopped(1) : inside);
        // A length is a number: arithmetic may evaluate it.
        word.text += inside.startsWith(u'#') && inside.size() > 2 ? QStringLiteral("${#…}") : QStringLiteral("${…}");
    } else if (next == u'\'' && !inDoubleQuotes) {
        m_pos += 2;
        readAnsiCQuoted(word);
    } else if (next == u'"' && !inDoubleQuotes) {
        m_pos += 2;
        readDoubleQuoted(word, u'"');
    } else if (isNameStart(next)) {
        // The name stays in the text, unlike the insides of the bracketed forms, so arithmetic
        // read from this word can still see which variable it uses.
        const qsizetype start = m_pos++;
        while (isNameCharacter(peek()))
            ++m_pos;
        word.text += m_text.mid(start, m_pos - start);
    } else if (expands) {
        // Takes one character after the "$": "$10" is "$1" followed by "0".
        word.text += m_text.mid(m_pos, 2);
        m_pos += 2;
    } else {
        word.text += u'$';
        ++m_pos;
    }
}

void ShellCommandParser::readBackticks(Word& word)
{
    ++m_pos;
    // One level of escaping is removed, so that an escaped backtick opens an inner substitution.
    // The text then differs from m_text, and a parser of its own reads it.
    QString inner;
    while (!atEnd() && peek() != u'`') {
        if (peek() == u'\\' && (peek(1) == u'$' || peek(1) == u'`' || peek(1) == u'\\')) {
            inner += peek(1);
            m_pos += 2;
        } else {
            inner += m_text.at(m_pos++);
        }
    }
    ++m_pos;
    nested(inner).parseList(false);
    word.text += QStringLiteral("`…`");
    word.expands = true;
    word.substitutes = true;
}

// Expects the position just past the opening "(". The commands inside join the result before the
// one this word belongs to.
void ShellCommandParser::readSubstitution(Word& word, const QString& shown)
{
    parseList(true);
    word.text += shown;
    word.expands = true;
    word.substitutes = true;
}

// The word read is thrown away; what counts is the commands and arithmetic noted while reading it.
// On false nothing is consumed, and the caller must move on itself.
bool ShellCommandParser::skipQuotedOrExpansion()
{
    Word ignored;
    switch (peek().unicode()) {
    case '\'':
        readSingleQuoted(ignored);
        return true;
    case '"':
        ++m_pos;
        readDoubleQuoted(ignored, u'"');
        return true;
    case '$':
        readDollar(ignored, false);
        return true;
    case '`':
        readBackticks(ignored);
        return true;
    case '\\':
        m_pos += 2;
        return true;
    default:
        return false;
    }
}

// Skips to the `closing` that ends the region, past nested openings and what quotes hide; the line is
// incomplete when nothing ends it, as the shell rejects it.
void ShellCommandParser::skipRegion(QChar opening, const QString& closing)
{
    const Nesting nesting(*this);
    const QChar closer = closing.front();
    int depth = 0;
    while (!atEnd()) {
        // The end counts only at depth 0: in "${a:-{b}}" the first "}" closes the inner "{" and
        // the second ends the region.
        if (depth == 0 && QStringView(m_text).sliced(m_pos).startsWith(closing)) {
            m_pos += closing.size();
            return;
        }
        const QChar c = peek();
        if (skipQuotedOrExpansion())
            continue;
        if (c == opening)
            ++depth;
        else if (c == closer && depth > 0)
            --depth;
        ++m_pos;
    }
    giveUp();
}

// Reads [[ … ]]: no command, but the operands of its numeric comparisons are evaluated as arithmetic.
void ShellCommandParser::readTest()
{
    static const QSet<QString> comparisons{"-eq", "-ne", "-lt", "-le", "-gt", "-ge"};
    QList<Word> words;
    while (!atEnd()) {
        skipBlanks();
        const QChar after = peek(2);
        // "]]" ends the test only as a whole word, followed by a blank, an operator or the end of
        // the text.
        if (peek() == u']' && peek(1) == u']'
            && (after.isNull() || isBlank(after) || QStringLiteral("\n;&|)").contains(after))) {
            m_pos += 2;
            break;
        }
        const qsizetype before = m_pos;
        const Word word = readWord();
        if (m_pos == before)
            ++m_pos; // an operator: ( ) < > ! && ||
        words.append(word);
    }
    // The bounds leave out the first and last words, since a comparison needs an operand on each
    // side.
    for (qsizetype k = 1; k + 1 < words.size(); ++k) {
        if (!words[k].quoted && comparisons.contains(words[k].text)) {
            noteArithmetic(words[k - 1].text);
            noteArithmetic(words[k + 1].text);
        }
    }
    // -v NAME evaluates the subscript of an array's element.
    for (qsizetype k = 0; k + 1 < words.size(); ++k) {
        if (!words[k].quoted && words[k].text == u"-v") {
            if (const std::optional<QString> subscript = ShellVariableBuiltins::subscriptOf(words[k + 1].text))
                noteArithmetic(*subscript);
            // With an expansion in the name, which element is tested is known only when the
            // command runs.
            m_result.evaluatesUnseenValue = m_result.evaluatesUnseenValue || words[k + 1].expands;
        }
    }
}

// An indexed array's subscript (${a[i]}) and a substring's offset and length (${s:i:n}) are
// arithmetic, which evaluates what a variable holds; so is the name an indirection (${!r}) reads
// from a variable, which may be an element with its subscript.
void ShellCommandParser::noteExpansionArithmetic(QStringView inside)
{
    static const QRegularExpression parameter(QStringLiteral("^!?([A-Za-z_][A-Za-z0-9_]*|[0-9]+|[@*])"));
    const QRegularExpressionMatch named = parameter.match(inside);
    if (!named.hasMatch())
        return;
    QStringView rest = inside.sliced(named.capturedLength());
    if (inside.startsWith(u'!') && rest.isEmpty())
        noteArithmetic(named.capturedView(1));
    // For ${a[i]} the rest is "[i]" and the subscript "i"; "@" and "*" stand for all elements and
    // need no arithmetic. Without a "]" nothing is left to read.
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.lastIndexOf(u']');
        const QStringView subscript = rest.sliced(1, std::max<qsizetype>(0, close - 1));
        if (subscript != u"@" && subscript != u"*")
            noteArithmetic(subscript);
        rest = close < 0 ? QStringView() : rest.sliced(close + 1);
    }
    // ":-", ":=", ":?" and ":+" deal with an unset or empty value and are no substring, while
    // "${s: -1}", with its blank, is one.
    if (!rest.startsWith(u':') || (rest.size() > 1 && QStringLiteral("-=?+").contains(rest.at(1))))
        return;
    // For "${s:i:n}" the parts are "i" and "n".
    for (const QStringView part : rest.sliced(1).split(u':'))
        noteArithmetic(part);
}

void ShellCommandParser::noteArithmetic(QStringView expression)
{
    const ShellArithmetic::Reading reading = ShellArithmetic::read(expression);
    m_result.evaluatesUnseenValue = m_result.evaluatesUnseenValue || reading.unseen;
    for (const ShellArithmetic::Name& name : reading.names) {
        // Only the first mention is kept, as the order matters: "((n=5, n+1))" records an
        // assignment, "((n+1, n=5))" an evaluation, which makes parse set evaluatesUnseenValue.
        if (!m_line.firstMentionAssigns.contains(name.name))
            m_line.firstMentionAssigns.insert(name.name, name.assigned);
        if (!name.assigned)
            m_line.evaluated.insert(name.name);
    }
}

// What a finished command, or a for, select or case header, does to the line's variables.
void ShellCommandParser::noteCommand(const QStringList& reserved, const SimpleShellCommand& command)
{
    const QList<Word>& words = command.words;
    for (const Word& word : words)
        noteSetOtherwise(word);
    const QString head = headOf(reserved, words);
    if (head == u"for" || head == u"select") {
        // The first word of the header is the loop's variable, which takes its values from a list
        // this code doesn't follow.
        if (!words.isEmpty())
            noteUnseenAssignment(words.first().text);
        return;
    }
    if (head == u"case" || head == u"esac")
        return;
    qsizetype at = 0;
    // These are the assignments before the command's name; without a name they are the whole
    // command.
    for (; at < words.size() && isAssignmentWord(words[at]); ++at)
        noteAssignment(words[at]);
    // builtin and command run the words after them, so a declaration may stand behind either.
    while (at < words.size() && (words[at].text == u"builtin" || words[at].text == u"command"))
        ++at;
    const ShellVariableBuiltins::Effects effects = ShellVariableBuiltins::read(words.mid(at));
    for (const Word& expression : effects.arithmetic)
        noteArithmetic(expression.text);
    for (const QString& name : effects.unseenValues)
        noteUnseenAssignment(name);
    // The attributes go in before the assignments of the same command are handled below, so these
    // already fall under them: once n is an integer, "n=x" evaluates x.
    for (const QString& name : effects.integers)
        m_line.integers.insert(name);
    for (const QString& name : effects.references)
        m_line.references.insert(name);
    m_result.evaluatesUnseenValue = m_result.evaluatesUnseenValue || effects.namesUnseen;
    if (!effects.integers.isEmpty() || !effects.references.isEmpty()) {
        for (qsizetype k = at + 1; k < words.size(); ++k) {
            if (isAssignmentWord(words[k]))
                noteAssignment(words[k]);
        }
    }
}

// An assignment to an integer evaluates its value; one to a reference without a target names the target.
void ShellCommandParser::noteAssignment(const Word& word)
{
    const qsizetype equals = word.text.indexOf(u'=');
    // For "a[1]+=x" the text before "=" is "a[1]+"; dropping the "+" and the subscript leaves "a".
    // Without a "[" the index is -1, for which left returns the whole name.
    QString name = word.text.left(equals).remove(u'+');
    name = name.left(name.indexOf(u'['));
    const QString value = word.text.mid(equals + 1);
    if (m_line.integers.contains(name))
        noteArithmetic(value);
    if (m_line.references.contains(name))
        noteUnseenAssignment(value);
}

// Records that a variable gets a value the text doesn't show. A name that isn't plain, such as one
// holding an expansion, could stand for any variable, so the whole line then counts as evaluating
// something unseen.
void ShellCommandParser::noteUnseenAssignment(const QString& name)
{
    static const QRegularExpression isName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!isName.match(name).hasMatch()) {
        m_result.evaluatesUnseenValue = true;
        return;
    }
    m_line.setOtherwise.insert(name);
    m_result.unseenAssignments.append({name + QStringLiteral("=$…"), false, true, false, false});
}

// Any word may name a variable some command gives a value ("read n", "printf -v n", "n=…", "r=n" for a
// reference): arithmetic can't count on such a name holding a number, unless it is given only numbers.
void ShellCommandParser::noteSetOtherwise(const Word& word)
{
    static const QRegularExpression name(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(\\[|\\+?=|$)"));
    static const QRegularExpression value(QStringLiteral("=([A-Za-z_][A-Za-z0-9_]*)$"));
    static const QRegularExpression number(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*=-?[0-9]+$"));
    const QRegularExpressionMatch named = name.match(word.text);
    if (!named.hasMatch())
        return;
    // "i=0" gives a number, as arithmetic would.
    if (!word.expands && number.match(word.text).hasMatch()) {
        // An earlier mention is kept, so in "((n)); n=1" the name still counts as evaluated before
        // it got its number.
        if (!m_line.firstMentionAssigns.contains(named.captured(1)))
            m_line.firstMentionAssigns.insert(named.captured(1), true);
        return;
    }
    m_line.setOtherwise.insert(named.captured(1));
    // In "r=n" the value is a name too: if r is a reference, giving r a value changes n.
    const QRegularExpressionMatch valued = value.match(word.text);
    if (valued.hasMatch())
        m_line.setOtherwise.insert(valued.captured(1));
}

void ShellCommandParser::readRedirection(SimpleShellCommand& command, const QString& descriptor)
{
    const QChar next = peek(1);
    // The operator is taken at its full length, because a part left behind would be read as the
    // target: "<<" alone would leave the "<" of "<<<" or the "-" of "<<-".
    QString op;
    if (peek() == u'&')
        op = peek(2) == u'>' ? QStringLiteral("&>>") : QStringLiteral("&>");
    else if (peek() == u'>')
        op = next == u'>' || next == u'|' || next == u'&' ? QStringLiteral(">") + next : QStringLiteral(">");
    else if (next == u'<')
        op = peek(2) == u'<' || peek(2) == u'-' ? QStringLiteral("<<") + peek(2) : QStringLiteral("<<");
    else
        op = next == u'>' || next == u'&' ? QStringLiteral("<") + next : QStringLiteral("<");
    m_pos += op.size();
    skipBlanks();
    const Word target = readWord();
    if (op == u"<<" || op == u"<<-") {
        // The body comes only after the end of the line, so its place is remembered. The
        // redirection's index is the size before the append below, so the two steps must keep this
        // order.
        m_unplacedHereDocuments.append(m_hereDocuments.size());
        m_hereDocuments.append(
            {target.text, !target.quoted, op == u"<<-", command.redirections.size(), noCommand, m_line.nesting});
    }
    command.redirections.append({op, target, descriptor});
}

// The here-documents of the command just finished belong to it, wherever it landed in the result;
// those of a command whose words hold the substitution just read come later, and those of a list that
// ended unfinished belong to none.
void ShellCommandParser::placeHereDocuments(qsizetype command)
{
    while (!m_unplacedHereDocuments.isEmpty()) {
        // Goes from the newest back. Entries from deeper lists are dropped here without a command,
        // but their bodies are still taken out of the text at the next newline.
        HereDocument& document = m_hereDocuments[m_unplacedHereDocuments.last()];
        if (document.nesting < m_line.nesting)
            return;
        if (document.nesting == m_line.nesting)
            document.command = command;
        m_unplacedHereDocuments.removeLast();
    }
}

void ShellCommandParser::readHereDocuments()
{
    // The list is emptied first, so that no body is read twice, and the unplaced indices, which
    // point into it, go with it. Bodies follow one another in the order of their operators.
    const QList<HereDocument> documents = std::exchange(m_hereDocuments, {});
    m_unplacedHereDocuments.clear();
    for (const HereDocument& document : documents) {
        QString body;
        while (!atEnd()) {
            qsizetype end = m_text.indexOf(u'\n', m_pos);
            if (end < 0)
                end = m_text.size();
            QString line = m_text.mid(m_pos, end - m_pos);
            m_pos = std::min(end + 1, m_text.size());
            if (document.stripsTabs) {
                // Tabs are removed before the comparison, so "<<-" also finds an indented
                // delimiter. Spaces stay.
                while (line.startsWith(u'\t'))
                    line.remove(0, 1);
            }
            // The whole line must equal the delimiter; when no line does, the body runs to the end
            // of the text.
            if (line == document.delimiter)
                break;
            body += line + u'\n';
        }
        if (document.command >= 0)
            m_result.commands[document.command].redirections[document.redirection].document = body;
        // An unquoted delimiter lets the body's substitutions run.
        if (document.expands) {
            Word ignored;
            nested(body).readDoubleQuoted(ignored, QChar());
        }
    }
}

} // namespace kolvi
