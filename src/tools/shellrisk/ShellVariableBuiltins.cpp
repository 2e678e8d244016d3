#include "tools/shellrisk/ShellVariableBuiltins.h"

#include <QRegularExpression>
#include <QSet>

namespace kolvi {

namespace {

using Word = SimpleShellCommand::Word;
using Words = QList<Word>;

bool isShortCluster(const Word& word)
{
    return word.text.size() > 1 && (word.text.startsWith(u'-') || word.text.startsWith(u'+'))
        && !word.text.startsWith(QStringLiteral("--"));
}

// Options of `name` whose value is the next word, or the rest of the cluster.
bool takesValue(const QString& name, QChar letter)
{
    if (name == u"read")
        return QStringLiteral("adinNptu").contains(letter);
    if (name == u"mapfile" || name == u"readarray")
        return QStringLiteral("dnOsuCc").contains(letter);
    return name == u"printf" && letter == u'v';
}

struct Arguments {
    // The value of each option letter given, in order.
    QList<std::pair<QChar, Word>> options;
    Words operands;
    QString letters;
};

// Builtins take their options before the operands, ended by "--".
Arguments split(const QString& name, const Words& words)
{
    Arguments arguments;
    qsizetype k = 1;
    for (; k < words.size() && isShortCluster(words[k]); ++k) {
        const QString& text = words[k].text;
        for (qsizetype letter = 1; letter < text.size(); ++letter) {
            const QChar c = text[letter];
            arguments.letters += c;
            if (!takesValue(name, c))
                continue;
            Word value = words[k];
            if (letter + 1 < text.size())
                value.text = text.mid(letter + 1);
            else if (k + 1 < words.size())
                value = words[++k];
            else
                break;
            arguments.options.append({c, value});
            break;
        }
    }
    if (k < words.size() && words[k].text == u"--")
        ++k;
    arguments.operands = words.mid(k);
    return arguments;
}

bool isName(const Word& word)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return !word.expands && name.match(word.text).hasMatch();
}

// "name", "name=value" or "name[i]+=value": the name, or nothing when it is only known when it runs.
std::optional<QString> declaredName(const Word& word)
{
    static const QRegularExpression declared(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(\\[[^]]*\\])?(\\+?=|$)"));
    const QRegularExpressionMatch match = declared.match(word.text);
    if (!match.hasMatch() || (word.expands && word.text.indexOf(u'$') < match.capturedEnd(1)))
        return std::nullopt;
    return match.captured(1);
}

Word valueOf(const Word& word)
{
    Word value = word;
    value.text = word.text.mid(word.text.indexOf(u'=') + 1);
    return value;
}

void readDeclaration(const Arguments& arguments, ShellVariableBuiltins::Effects& effects)
{
    const bool integer = arguments.letters.contains(u'i');
    const bool reference = arguments.letters.contains(u'n');
    for (const Word& operand : arguments.operands) {
        const std::optional<QString> name = declaredName(operand);
        if (!name) {
            effects.namesUnseen = effects.namesUnseen || operand.text.contains(u'=') || reference;
            continue;
        }
        const bool valued = operand.text.contains(u'=');
        if (integer) {
            effects.integers.append(*name);
            if (valued)
                effects.arithmetic.append(valueOf(operand));
        }
        if (reference && !valued)
            effects.references.append(*name);
        if (reference && valued) {
            // The reference's target is given every value the reference is.
            const Word target = valueOf(operand);
            if (const std::optional<QString> targetName = declaredName(target))
                effects.unseenValues.append(*targetName);
            else
                effects.namesUnseen = true;
        }
    }
}

void readNames(const Words& names, ShellVariableBuiltins::Effects& effects)
{
    for (const Word& name : names) {
        if (isName(name))
            effects.unseenValues.append(name.text);
        else
            effects.namesUnseen = true;
    }
}

} // namespace

ShellVariableBuiltins::Effects ShellVariableBuiltins::read(const Words& words)
{
    static const QSet<QString> declarations{"declare", "typeset", "local", "export", "readonly"};
    Effects effects;
    if (words.isEmpty())
        return effects;
    const QString& name = words.first().text;
    const Arguments arguments = split(name, words);
    if (name == u"let") {
        effects.arithmetic = words.mid(1);
    } else if (declarations.contains(name)) {
        readDeclaration(arguments, effects);
    } else if (name == u"read" || name == u"printf" || name == u"mapfile" || name == u"readarray") {
        Words names;
        for (const auto& [letter, value] : arguments.options) {
            if (letter == u'v' || (letter == u'a' && name == u"read"))
                names.append(value);
        }
        if (name == u"read")
            names += arguments.operands;
        else if (name != u"printf")
            names += arguments.operands.mid(0, 1);
        readNames(names, effects);
    } else if (name == u"getopts") {
        readNames(arguments.operands.mid(1, 1), effects);
    }
    return effects;
}

} // namespace kolvi
