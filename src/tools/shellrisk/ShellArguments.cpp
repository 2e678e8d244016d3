#include "tools/shellrisk/ShellArguments.h"

#include <algorithm>

namespace kolvi {

namespace {

bool isOption(const QString& text)
{
    return text.size() > 1 && text.startsWith(u'-');
}

// getopt takes any unambiguous beginning of a long option for it; an ambiguous one is refused, so
// taking it for each option it begins can only make the reading more careful.
bool abbreviates(const QString& given, const QString& spelling)
{
    return given.startsWith(u"--") && given.size() > 2 && spelling.startsWith(given);
}

} // namespace

bool ShellArguments::matches(const QString& spelling, const QStringList& spellings)
{
    return std::any_of(spellings.begin(), spellings.end(), [&](const QString& wanted) {
        if (wanted.endsWith(u'*'))
            return spelling.startsWith(wanted.chopped(1));
        return spelling == wanted || abbreviates(spelling, wanted);
    });
}

ShellArguments::ShellArguments(const Words& words, const Grammar& grammar)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        const bool dashless = i == 0 && grammar.dashlessFirst && !word.text.startsWith(u'-');
        const QString text = dashless ? u'-' + word.text : word.text;
        if (optionsEnded || !isOption(text)) {
            m_operands.append(word);
            optionsEnded = optionsEnded || !grammar.optionsAfterOperands;
            continue;
        }
        if (text == u"--") {
            optionsEnded = true;
            continue;
        }
        const QString named = text.section(u'=', 0, 0);
        if (text.startsWith(u"--") || grammar.wholeWords.contains(named)) {
            Option option{named, std::nullopt};
            if (text.size() > named.size())
                option.value = Word{text.mid(named.size() + 1), word.quoted, word.expands, word.substitutes};
            else if (matches(named, grammar.valued) && i + 1 < words.size())
                option.value = words[++i];
            m_options.append(option);
            continue;
        }
        for (qsizetype k = 1; k < text.size(); ++k) {
            Option option{QStringLiteral("-") + text[k], std::nullopt};
            const bool valued = grammar.valued.contains(option.spelling);
            if (valued && k + 1 < text.size())
                option.value = Word{text.mid(k + 1), word.quoted, word.expands, word.substitutes};
            else if (valued && i + 1 < words.size())
                option.value = words[++i];
            m_options.append(option);
            if (valued)
                break;
        }
    }
}

bool ShellArguments::has(const QStringList& spellings) const
{
    return std::any_of(m_options.begin(), m_options.end(),
                       [&](const Option& option) { return matches(option.spelling, spellings); });
}

std::optional<ShellArguments::Word> ShellArguments::value(const QStringList& spellings) const
{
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
