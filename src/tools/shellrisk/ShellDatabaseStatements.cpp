/*
 * Reports whether text given to a database client destroys data or runs a program. StatementReader
 * turns it into one word list per statement, which destroys() and runsCommands() judge by its
 * first word and the words that go with it. dropsDocuments() searches the text itself instead,
 * because the calls it looks for depend on punctuation that the word lists lose.
 */
#include "tools/shellrisk/ShellDatabaseStatements.h"

#include <QList>
#include <QStringList>
#include <QStringView>

#include <algorithm>

namespace kolvi {

namespace {

// The words of each statement, in upper case, with what is quoted or commented left out.
class StatementReader {
public:
    explicit StatementReader(QStringView text) : m_text(text) { }

    QList<QStringList> read()
    {
        // Starts with one empty statement, since last() is called before any ";" has been seen.
        QList<QStringList> statements{{}};
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == u';') {
                statements.append(QStringList());
                ++m_pos;
            } else if (c == u'\'' || c == u'"' || c == u'`') {
                // Tested before the comment marks, so "--" inside a string doesn't hide what
                // follows it. A doubled quote needs no case of its own: 'it''s' is skipped as two
                // strings in a row.
                skipQuoted(c);
            } else if (startsWith(u"--") || c == u'#') {
                skipTo(u"\n");
            } else if (c == u'\\' && statements.last().isEmpty()) {
                // A client's own command ("\c db", "\copy … to program 'cmd'"), which ends with its line.
                statements.last().append(QStringLiteral("\\") + clientCommand());
                statements.append(QStringList());
            } else if (startsWith(u"/*")) {
                skipTo(u"*/");
            } else if (c.isLetter() || c == u'_') {
                statements.last().append(word());
            } else {
                ++m_pos;
            }
        }
        return statements;
    }

private:
    bool startsWith(QStringView prefix) const { return m_text.sliced(m_pos).startsWith(prefix); }

    void skipQuoted(QChar quote)
    {
        ++m_pos;
        // The step over an escaped character can land past the end, so the loops test with "<" and
        // not "!=".
        while (m_pos < m_text.size() && m_text.at(m_pos) != quote)
            m_pos += m_text.at(m_pos) == u'\\' ? 2 : 1;
        ++m_pos;
    }

    void skipTo(QStringView end)
    {
        const qsizetype found = m_text.indexOf(end, m_pos);
        m_pos = found < 0 ? m_text.size() : found + end.size();
    }

    // The rest of the line, its words upper-cased and apart.
    QString clientCommand()
    {
        const qsizetype end = m_text.indexOf(u'\n', m_pos);
        const QStringView line = m_text.sliced(m_pos + 1, (end < 0 ? m_text.size() : end) - m_pos - 1);
        m_pos = end < 0 ? m_text.size() : end;
        return line.toString().toUpper();
    }

    QString word()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_'))
            ++m_pos;
        return m_text.sliced(start, m_pos - start).toString().toUpper();
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// A client command is one string, so PROGRAM is looked for between spaces; a COPY statement is a
// word list, where only the whole word matches and program_id doesn't.
bool runsCommands(const QStringList& statement)
{
    if (statement.isEmpty())
        return false;
    if (statement.first().startsWith(QStringLiteral("\\COPY")))
        return statement.first().contains(QStringLiteral(" PROGRAM "));
    return statement.first() == u"COPY" && statement.contains(QStringLiteral("PROGRAM"));
}

bool destroys(const QStringList& statement)
{
    if (statement.isEmpty())
        return false;
    const QString& first = statement.first();
    if (first == u"DROP" || first == u"TRUNCATE" || first == u"FLUSHALL" || first == u"FLUSHDB")
        return true;
    // "DELETE FROM t" gives DELETE, FROM, T and counts; with "WHERE id = 1" after it, it doesn't.
    if (first == u"DELETE")
        return !statement.contains(QStringLiteral("WHERE"));
    return first == u"ALTER" && statement.contains(QStringLiteral("DROP"));
}

// A document store's shell: a database or a collection dropped, or every document of one deleted.
bool dropsDocuments(QStringView text)
{
    QString calls;
    calls.reserve(text.size());
    // Spacing must not matter: "deleteMany( { } )" becomes "deleteMany({})", while a filter such
    // as {a: 1} still keeps the call from matching.
    for (const QChar c : text) {
        if (!c.isSpace())
            calls.append(c);
    }
    static const QStringList dropping{".dropDatabase(", ".drop(",        ".deleteMany({})",
                                      ".remove({})",    ".deleteMany()", ".remove()"};
    return std::any_of(dropping.begin(), dropping.end(), [&](const QString& call) { return calls.contains(call); });
}

} // namespace

ShellDatabaseStatements::Effects ShellDatabaseStatements::read(const QString& statements)
{
    const QList<QStringList> read = StatementReader(statements).read();
    // The order follows the fields of Effects: destroysData, then runsCommands.
    return {std::any_of(read.begin(), read.end(), destroys) || dropsDocuments(statements),
            std::any_of(read.begin(), read.end(), runsCommands)};
}

} // namespace kolvi
