/*
 * Collects, in one pass from left to right, the variables an arithmetic expression evaluates or
 * assigns, without computing anything. Operators are skipped; names, numbers, dollar forms and
 * quotes each have a branch that moves the shared position on. A name being assigned waits until
 * the next comma, semicolon or end, so that the names in its value are listed before it.
 */
#include "tools/shellrisk/ShellArithmetic.h"

namespace kolvi {

namespace {

bool isNameStart(QChar c)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter());
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isNameCharacter(QChar c)
{
    return isNameStart(c) || isDigit(c);
}

// Numbers, including "0x1f" and "16#ff", whose digits may be letters.
bool isNumberCharacter(QChar c)
{
    return isNameCharacter(c) || c == QLatin1Char('#') || c == QLatin1Char('@');
}

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) { }

    ShellArithmetic::Reading read()
    {
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            // Digits are tested before names, so that the letters of "0x1f" or "16#ff" are not
            // taken for a variable.
            if (isDigit(c))
                skipWhile(isNumberCharacter);
            else if (isNameStart(c))
                readName();
            else if (c == u'$')
                readDollar();
            else if (c == u'`')
                unseen();
            else if (c == u'\'')
                skipQuoted();
            else if (c == u',' || c == u';')
                assignPending(m_at + 1);
            else
                ++m_at;
        }
        assignPending(m_at);
        return m_reading;
    }

private:
    // Past the end this gives a null QChar, which matches none of the tests, so looking ahead
    // needs no length check.
    QChar at(qsizetype i) const { return i < m_text.size() ? m_text[i] : QChar(); }

    void skipWhile(bool (*test)(QChar))
    {
        while (m_at < m_text.size() && test(m_text[m_at]))
            ++m_at;
    }

    qsizetype afterBlanks(qsizetype i) const
    {
        while (at(i).isSpace())
            ++i;
        return i;
    }

    void unseen()
    {
        // Only one character is passed, so what follows is still read: "${n}" sets the flag and
        // lists n as well.
        m_reading.unseen = true;
        ++m_at;
    }

    void readName()
    {
        const qsizetype start = m_at;
        skipWhile(isNameCharacter);
        const QString name = m_text.sliced(start, m_at - start).toString();
        const qsizetype next = afterBlanks(m_at);
        if (at(next) == u'[') {
            // An element of an array: its subscript is evaluated when it is read or given a value.
            m_reading.unseen = true;
        } else if (at(next) == u'=' && at(next + 1) != u'=') {
            // The value it is given is evaluated first.
            m_pending.append(name);
            m_at = next + 1;
        } else {
            // "a==b" and "a+=1" end here too, since both read the value a already has.
            m_reading.names.append({name, false});
        }
    }

    void readDollar()
    {
        const QChar next = at(m_at + 1);
        if (next == u'(' && at(m_at + 2) == u'(') {
            m_at += 3; // arithmetic within: read on as part of this expression
        } else if (isNameStart(next)) {
            ++m_at;
            const qsizetype start = m_at;
            skipWhile(isNameCharacter);
            m_reading.names.append({m_text.sliced(start, m_at - start).toString(), false});
        } else if (next == u'{' && at(m_at + 2) == u'#' && at(m_at + 3) != u'}') {
            // A length is a number.
            const qsizetype close = m_text.indexOf(u'}', m_at);
            m_at = close < 0 ? m_text.size() : close + 1;
        } else if (next == u'#' || next == u'?' || next == u'$' || next == u'!') {
            m_at += 2; // counts and process numbers
        } else {
            unseen();
        }
    }

    void skipQuoted()
    {
        const qsizetype close = m_text.indexOf(u'\'', m_at + 1);
        m_at = close < 0 ? m_text.size() : close + 1;
        m_reading.unseen = true;
    }

    void assignPending(qsizetype to)
    {
        // For "a=b+1, c" the list becomes b evaluated, a assigned, c evaluated.
        for (const QString& name : std::as_const(m_pending))
            m_reading.names.append({name, true});
        m_pending.clear();
        m_at = to;
    }

    QStringView m_text;
    qsizetype m_at = 0;
    ShellArithmetic::Reading m_reading;
    QList<QString> m_pending;
};

} // namespace

ShellArithmetic::Reading ShellArithmetic::read(QStringView expression)
{
    return Reader(expression).read();
}

} // namespace kolvi
