/*
 * Looks into awk and sed programs without running them. The awk checks match patterns against the
 * program text, while sed() walks its script with SedReader, which alternates between passing over
 * addresses and reading one command. Each command has to consume its own arguments, or their
 * letters would be read as further commands.
 */
#include "tools/shellrisk/ShellInlineCode.h"

#include <QRegularExpression>

namespace kolvi {

bool ShellInlineCode::awkReachesOutside(const QString& program)
{
    // A comparison's ">" is not an output redirection; one after print or printf is.
    static const QRegularExpression outside(
        QStringLiteral("\\bsystem\\s*\\(|(^|[^|])\\|([^|]|$)|\\bprintf?\\b[^;{}\\n]*>|@load\\b"));
    // "/a|b/ { print }" becomes "// { print }" and has no pipe left, while the one in "{ print |
    // "sort" }" stays. "||" never counts, as the pattern wants a single "|".
    QString withoutStrings = program;
    static const QRegularExpression regexes(QStringLiteral("/(\\\\.|[^/\\\\\\n])*/"));
    // Pipes inside a /regex/ are alternatives, not pipes.
    withoutStrings.replace(regexes, QStringLiteral("//"));
    return outside.match(withoutStrings).hasMatch();
}

bool ShellInlineCode::awkPicksLines(const QString& program)
{
    // Only the text before the first "{" is the pattern, so the "$" in "{ print $1 }" doesn't
    // count. Without a "{" the whole program is the pattern.
    const qsizetype action = program.indexOf(u'{');
    const QStringView pattern = QStringView(program).first(action < 0 ? program.size() : action);
    return pattern.contains(u'/') || pattern.contains(u'~') || pattern.contains(u'$')
        || pattern.contains(QStringLiteral("=="));
}

namespace {

class SedReader {
public:
    explicit SedReader(const QString& script) : m_script(script) { }

    ShellInlineCode::SedEffects read()
    {
        while (!atEnd()) {
            skipAddress();
            if (atEnd())
                break;
            command(m_script.at(m_pos++));
        }
        return m_effects;
    }

private:
    bool atEnd() const { return m_pos >= m_script.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_script.at(m_pos); }

    // Expects the opening delimiter to be consumed already and ends after the closing one. An
    // unclosed part leaves m_pos past the end, which atEnd() accepts.
    void skipDelimited(QChar delimiter)
    {
        while (!atEnd() && peek() != delimiter) {
            if (peek() == u'\\')
                ++m_pos;
            ++m_pos;
        }
        ++m_pos;
    }

    void skipAddress()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'/') {
                ++m_pos;
                skipDelimited(u'/');
            } else if (c == u'\\' && m_pos + 1 < m_script.size()) {
                // An address may choose its own delimiter: in "\,tmp,d" it is the comma, and "d"
                // is left as the command.
                const QChar delimiter = m_script.at(m_pos + 1);
                m_pos += 2;
                skipDelimited(delimiter);
            } else if (c.isSpace() || c.isDigit() || QStringLiteral(",$!~+;{}").contains(c)) {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    QString restOfLine()
    {
        const qsizetype end = m_script.indexOf(u'\n', m_pos);
        const qsizetype stop = end < 0 ? m_script.size() : end;
        QString rest = m_script.mid(m_pos, stop - m_pos).trimmed();
        m_pos = stop;
        return rest;
    }

    void skipToCommandEnd()
    {
        while (!atEnd() && peek() != u';' && peek() != u'\n' && peek() != u'}')
            ++m_pos;
    }

    void command(QChar c)
    {
        if (c == u's' || c == u'y') {
            const QChar delimiter = peek();
            ++m_pos;
            // Once for the pattern and once for the replacement, as the middle delimiter serves
            // both.
            skipDelimited(delimiter);
            skipDelimited(delimiter);
            if (c == u's')
                flags();
        } else if (c == u'e') {
            m_effects.runsCommands = true;
            skipToCommandEnd();
        } else if (c == u'w' || c == u'W') {
            m_effects.writes.append(restOfLine());
        } else if (QStringLiteral("aicrR").contains(c)) {
            // The text or file name runs to the end of the line, ";" included, so the result is
            // dropped and only the move matters.
            restOfLine();
        } else if (QStringLiteral("btT:").contains(c)) {
            // Passes over the label: the "e" of "b end" would otherwise be taken for the e
            // command.
            skipToCommandEnd();
        }
    }

    void flags()
    {
        while (!atEnd() && peek() != u';' && peek() != u'\n' && peek() != u'}') {
            const QChar flag = m_script.at(m_pos++);
            if (flag == u'e')
                m_effects.runsCommands = true;
            if (flag == u'w') {
                m_effects.writes.append(restOfLine());
                // The file name took the rest of the line, so no flags can follow.
                return;
            }
        }
    }

    QString m_script;
    qsizetype m_pos = 0;
    ShellInlineCode::SedEffects m_effects;
};

} // namespace

ShellInlineCode::SedEffects ShellInlineCode::sed(const QString& script)
{
    return SedReader(script).read();
}

} // namespace kolvi
