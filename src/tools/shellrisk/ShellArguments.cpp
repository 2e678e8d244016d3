/*
 * Sorts a program's words into options, their values and operands under a given Grammar, then
 * answers queries on them. The constructor does all the reading in one pass: it hands each option
 * word to a reader for long options or for clusters, which moves the shared index past the values
 * it takes. A reader returns true when an option ends the reading, and the constructor then stops
 * with the end already recorded. Long options are kept as typed, so queries accept abbreviations
 * too.
 */
#include "tools/shellrisk/ShellArguments.h"

#include <algorithm>
#include <iterator>

namespace kolvi {

namespace {

bool isOption(const QString& text)
{
    // A lone "-" is an operand, by custom standard input or output.
    return text.size() > 1 && text.startsWith(u'-');
}

// getopt takes any unambiguous beginning of a long option for it; an ambiguous one is refused, so
// taking it for each option it begins can only make the reading more careful.
bool abbreviates(const QString& given, const QString& spelling)
{
    return given.startsWith(u"--") && given.size() > 2 && spelling.startsWith(given);
}

ShellArguments::Word partOf(const ShellArguments::Word& word, qsizetype from)
{
    // The copy keeps the whole word's flags, so in "--file=$x" the part "$x" still counts as
    // expanding.
    ShellArguments::Word part = word;
    part.text = word.text.mid(from);
    return part;
}

} // namespace

bool ShellArguments::matches(const QString& spelling, const QStringList& spellings)
{
    return std::any_of(spellings.begin(), spellings.end(), [&](const QString& wanted) {
        // "-o*" accepts "-o" itself and whatever starts with it.
        if (wanted.endsWith(u'*'))
            return spelling.startsWith(wanted.chopped(1));
        return spelling == wanted || abbreviates(spelling, wanted);
    });
}

QStringList ShellArguments::spelled(const QString& letters, const QStringList& longNames)
{
    QStringList spellings;
    for (const QChar letter : letters)
        spellings.append(QStringLiteral("-") + letter);
    for (const QString& name : longNames)
        spellings.append(QStringLiteral("--") + name);
    return spellings;
}

ShellArguments::ShellArguments(WordSpan words, const Grammar& grammar, qsizetype from)
{
    bool optionsEnded = false;
    // The index of the last word read.
    qsizetype i = from - 1;
    if (grammar.dashlessFirst && from < std::ssize(words) && !words[from].text.startsWith(u'-')
        && readDashless(words, i, grammar))
        return;
    while (++i < std::ssize(words)) {
        const Word& word = words[i];
        const QString& text = word.text;
        const bool plus = grammar.plusClusters && text.size() > 1 && text.startsWith(u'+');
        if (optionsEnded || (!isOption(text) && !plus)) {
            m_operands.append(word);
            // The operand is appended before the test, so the default lastOperand of -1 compares a
            // size of at least 1 with 0 and never stops the reading.
            if (m_operands.size() == grammar.lastOperand + 1) {
                m_end = i;
                return;
            }
            optionsEnded = optionsEnded || !grammar.optionsAfterOperands;
            continue;
        }
        if (text == u"--") {
            optionsEnded = true;
            if (endsWith(text, grammar, i + 1))
                return;
            continue;
        }
        const bool isLong = text.startsWith(u"--") || grammar.wholeWords.contains(text.section(u'=', 0, 0));
        if (isLong ? readLong(words, i, text, grammar) : readCluster(words, i, text, grammar))
            return;
    }
    m_end = std::ssize(words);
}

bool ShellArguments::readLong(WordSpan words, qsizetype& i, const QString& text, const Grammar& grammar)
{
    const QString named = text.section(u'=', 0, 0);
    Option option{named, std::nullopt};
    // An option spelled in full is that option, though it begins a longer one (bwrap --dev, --dev-bind).
    const bool exact =
        grammar.pairs.contains(named) || grammar.valued.contains(named) || grammar.attachedValue.contains(named);
    const auto takes = [&](const QStringList& spellings) {
        return exact ? spellings.contains(named) : matches(named, spellings);
    };
    // A value after "=" wins over the next word: "--file=" gives an empty value and takes nothing
    // more.
    if (text.size() > named.size()) {
        option.value = partOf(words[i], named.size() + 1);
    } else if (takes(grammar.pairs) && i + 1 < std::ssize(words)) {
        option.value = words[++i];
        // Steps over the second word of the pair: with "--bind" at 0, the value is word 1 and the
        // index ends at 2. The cap keeps it on the last word when there is no second one.
        i = std::min<qsizetype>(i + 1, std::ssize(words) - 1);
    } else if (takes(grammar.valued) && !takes(grammar.attachedValue) && i + 1 < std::ssize(words)) {
        option.value = words[++i];
    }
    m_options.append(option);
    return endsWith(named, grammar, i + 1);
}

bool ShellArguments::readCluster(WordSpan words, qsizetype& i, const QString& text, const Grammar& grammar)
{
    for (qsizetype k = 1; k < text.size(); ++k) {
        // "+o" is looked up in the grammar as "-o" but stored as "+o", so a query can tell the two
        // apart.
        const QString asDashed = QStringLiteral("-") + text[k];
        Option option{QString(text.front()) + text[k], std::nullopt};
        const bool attached = grammar.attachedValue.contains(asDashed);
        const bool valued = attached || grammar.valued.contains(asDashed);
        // The rest of the word is the value if there is any: "-ofile" gives "file", while "-o
        // file" takes the next word. A valued letter ends the cluster, since what follows it is no
        // option.
        if (valued && k + 1 < text.size())
            option.value = partOf(words[i], k + 1);
        else if (valued && !attached && i + 1 < std::ssize(words))
            option.value = words[++i];
        m_options.append(option);
        if (endsWith(option.spelling, grammar, i + 1))
            return true;
        if (valued)
            break;
    }
    return false;
}

// tar's first word may be its options without a dash; their values are the words that follow, in order.
bool ShellArguments::readDashless(WordSpan words, qsizetype& i, const Grammar& grammar)
{
    // Values start after the cluster. For "cfC", "a.tar", "dir" read from 0, with f and C valued,
    // next goes 1, 2, 3: f gets "a.tar", C gets "dir", and the index is left at 2, so the main
    // loop goes on at 3.
    qsizetype next = i + 2;
    for (const QChar letter : words[i + 1].text) {
        Option option{QStringLiteral("-") + letter, std::nullopt};
        if (grammar.valued.contains(option.spelling) && next < std::ssize(words))
            option.value = words[next++];
        m_options.append(option);
        if (endsWith(option.spelling, grammar, next))
            return true;
    }
    i = next - 1;
    return false;
}

bool ShellArguments::endsWith(const QString& spelling, const Grammar& grammar, qsizetype next)
{
    if (!matches(spelling, grammar.last))
        return false;
    m_end = next;
    m_endedByOption = true;
    return true;
}

bool ShellArguments::has(const QStringList& spellings) const
{
    return std::any_of(m_options.begin(), m_options.end(),
                       [&](const Option& option) { return matches(option.spelling, spellings); });
}

std::optional<ShellArguments::Word> ShellArguments::value(const QStringList& spellings) const
{
    // Options given without a value are not in this list, so an empty answer doesn't mean the
    // option is absent; has tells that.
    const Words found = values(spellings);
    return found.isEmpty() ? std::nullopt : std::optional(found.last());
}

ShellArguments::Words ShellArguments::values(const QStringList& spellings) const
{
    Words found;
    for (const Option& option : m_options) {
        if (option.value && matches(option.spelling, spellings))
            found.append(*option.value);
    }
    return found;
}

} // namespace kolvi
