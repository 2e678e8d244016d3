#include "tools/shellrisk/ShellCommandParser.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace kolvi {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isNameStart(QChar c)
{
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

bool onlyKeywords(const QList<SimpleShellCommand::Word>& words)
{
    return std::all_of(words.begin(), words.end(),
                       [](const SimpleShellCommand::Word& word) { return ShellCommandParser::isKeyword(word.text); });
}

QString firstCommandWord(const QList<SimpleShellCommand::Word>& words)
{
    for (const SimpleShellCommand::Word& word : words) {
        if (!ShellCommandParser::isKeyword(word.text) || word.text == u"case" || word.text == u"esac"
            || word.text == u"for" || word.text == u"select")
            return word.text;
    }
    return {};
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

ShellCommandParser::Nesting::Nesting(ShellCommandParser& parser)
    : m_parser(parser)
    , m_tooDeep(++parser.m_nesting > nestingLimit)
{
    if (m_tooDeep) {
        m_parser.m_result.complete = false;
        m_parser.m_pos = m_parser.m_text.size();
    }
}

ShellCommandParser::Nesting::~Nesting()
{
    --m_parser.m_nesting;
}

ShellCommandParser::ShellCommandParser(const QString& text, Result& result, int& nesting)
    : m_text(text)
    , m_result(result)
    , m_nesting(nesting)
{
}

ShellCommandParser::Result ShellCommandParser::parse(const QString& line)
{
    Result result;
    if (line.size() > lengthLimit) {
        result.complete = false;
        return result;
    }
    int nesting = 0;
    ShellCommandParser(line, result, nesting).parseList(false);
    return result;
}

QChar ShellCommandParser::peek(qsizetype ahead) const
{
    const qsizetype at = m_pos + ahead;
    return at < m_text.size() ? m_text.at(at) : QChar();
}

void ShellCommandParser::skipBlanks()
{
    while (!atEnd()) {
        if (isBlank(peek()))
            ++m_pos;
        else if (peek() == u'\\' && peek(1) == u'\n')
            m_pos += 2;
        else
            return;
    }
}

void ShellCommandParser::parseList(bool untilClosingParenthesis)
{
    const Nesting nesting(*this);
    if (nesting.tooDeep())
        return;
    SimpleShellCommand command;
    bool inputFromPipe = false;
    int groups = 0;
    // Innermost last: whether the next words up to ")" are a case pattern.
    QList<bool> casePatternNext;

    const auto finish = [&](End end) {
        if (!command.isEmpty()) {
            const QString head = firstCommandWord(command.words);
            bool isCommand = false;
            if (head == u"case")
                casePatternNext.append(end != End::groupClose);
            else if (head == u"esac" && !casePatternNext.isEmpty())
                casePatternNext.removeLast();
            else if (!casePatternNext.isEmpty() && casePatternNext.last() && end == End::groupClose)
                casePatternNext.last() = false;
            else
                isCommand = head != u"for" && head != u"select";
            if (isCommand) {
                command.inputFromPipe = inputFromPipe;
                m_result.commands.append(command);
            }
            inputFromPipe = false;
        }
        if (end == End::pipe)
            inputFromPipe = true;
        if (end == End::caseItem && !casePatternNext.isEmpty())
            casePatternNext.last() = true;
        command = {};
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
        if (c == u'#') {
            while (!atEnd() && peek() != u'\n')
                ++m_pos;
        } else if (c == u'\n') {
            ++m_pos;
            finish(End::newline);
            readHereDocuments();
        } else if (c == u';') {
            ++m_pos;
            const bool endsCaseItem = peek() == u';' || peek() == u'&';
            while (peek() == u';' || peek() == u'&')
                ++m_pos;
            finish(endsCaseItem ? End::caseItem : End::sequence);
        } else if (c == u'&' && next != u'>') {
            m_pos += next == u'&' ? 2 : 1;
            finish(End::sequence);
        } else if (c == u'|') {
            m_pos += next == u'|' || next == u'&' ? 2 : 1;
            finish(next == u'|' ? End::sequence : End::pipe);
        } else if (c == u'(' && next == u'('
                   && (onlyKeywords(command.words)
                       || (command.words.size() == 1 && command.words.first().text == u"for"))) {
            // Arithmetic: "<" and ">" in it compare numbers.
            m_pos += 2;
            skipRegion(u'(', QStringLiteral("))"));
        } else if (c == u'(') {
            ++m_pos;
            if (!(inPattern && command.isEmpty()))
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
            static const QRegularExpression descriptor(QStringLiteral("^[0-9]+$"));
            if (!word.quoted && descriptor.match(word.text).hasMatch() && (peek() == u'<' || peek() == u'>')
                && peek(1) != u'(')
                readRedirection(command);
            else if (!word.quoted && word.text == u"[[" && onlyKeywords(command.words))
                skipTest();
            else if (m_pos > before)
                command.words.append(word);
            else
                ++m_pos; // nothing the shell would accept here
        }
    }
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
        if (isBlank(c) || c == u'\n' || c == u';' || c == u'&' || c == u'|' || c == u')')
            break;
        if (c == u'\\' && next == u'\n') {
            m_pos += 2;
        } else if ((c == u'<' || c == u'>') && next == u'(') {
            m_pos += 2;
            readSubstitution(word, c + QStringLiteral("(…)"));
        } else if (c == u'(' && isAssignmentPrefix(word)) {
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

void ShellCommandParser::readDoubleQuoted(Word& word, QChar closing)
{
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

void ShellCommandParser::readAnsiCQuoted(Word& word)
{
    word.quoted = true;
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
    if (next == u'(' && peek(2) == u'(') {
        m_pos += 3;
        skipRegion(u'(', QStringLiteral("))"));
        word.text += QStringLiteral("$((…))");
        word.expands = true;
    } else if (next == u'(') {
        m_pos += 2;
        readSubstitution(word, QStringLiteral("$(…)"));
    } else if (next == u'{') {
        m_pos += 2;
        const qsizetype start = m_pos;
        skipRegion(u'{', QStringLiteral("}"));
        if (m_text.mid(start, m_pos - start).endsWith(QStringLiteral("@P}")))
            m_result.expandsPrompt = true;
        word.text += QStringLiteral("${…}");
        word.expands = true;
    } else if (next == u'\'' && !inDoubleQuotes) {
        m_pos += 2;
        readAnsiCQuoted(word);
    } else if (next == u'"' && !inDoubleQuotes) {
        m_pos += 2;
        readDoubleQuoted(word, u'"');
    } else if (isNameStart(next)) {
        const qsizetype start = m_pos++;
        while (isNameCharacter(peek()))
            ++m_pos;
        word.text += m_text.mid(start, m_pos - start);
        word.expands = true;
    } else if (next.isDigit() || QStringLiteral("@*#?$!-").contains(next)) {
        word.text += m_text.mid(m_pos, 2);
        m_pos += 2;
        word.expands = true;
    } else {
        word.text += u'$';
        ++m_pos;
    }
}

void ShellCommandParser::readBackticks(Word& word)
{
    ++m_pos;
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

void ShellCommandParser::readSubstitution(Word& word, const QString& shown)
{
    parseList(true);
    word.text += shown;
    word.expands = true;
    word.substitutes = true;
}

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

void ShellCommandParser::skipRegion(QChar opening, const QString& closing)
{
    const Nesting nesting(*this);
    const QChar closer = closing.front();
    int depth = 0;
    while (!atEnd()) {
        if (depth == 0 && m_text.mid(m_pos, closing.size()) == closing) {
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
}

void ShellCommandParser::skipTest()
{
    while (!atEnd()) {
        skipBlanks();
        const QChar after = peek(2);
        if (peek() == u']' && peek(1) == u']'
            && (after.isNull() || isBlank(after) || QStringLiteral("\n;&|)").contains(after))) {
            m_pos += 2;
            return;
        }
        if (!skipQuotedOrExpansion())
            ++m_pos;
    }
}

void ShellCommandParser::readRedirection(SimpleShellCommand& command)
{
    const QChar next = peek(1);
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
    if (op == u"<<" || op == u"<<-")
        m_hereDocuments.append({target.text, !target.quoted, op == u"<<-"});
    command.redirections.append({op, target});
}

void ShellCommandParser::readHereDocuments()
{
    const QList<HereDocument> documents = std::exchange(m_hereDocuments, {});
    for (const HereDocument& document : documents) {
        QString body;
        while (!atEnd()) {
            qsizetype end = m_text.indexOf(u'\n', m_pos);
            if (end < 0)
                end = m_text.size();
            QString line = m_text.mid(m_pos, end - m_pos);
            m_pos = std::min(end + 1, m_text.size());
            if (document.stripsTabs) {
                while (line.startsWith(u'\t'))
                    line.remove(0, 1);
            }
            if (line == document.delimiter)
                break;
            body += line + u'\n';
        }
        // An unquoted delimiter lets the body's substitutions run.
        if (document.expands) {
            Word ignored;
            nested(body).readDoubleQuoted(ignored, QChar());
        }
    }
}

} // namespace kolvi
