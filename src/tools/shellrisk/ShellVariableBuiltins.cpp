/*
 * Turns the words of one simple command into its effects on variables: expressions evaluated,
 * names whose new value can't be seen, and names declared integer or reference. read picks a
 * branch by the text of the first word and passes one Effects through the helpers, which append to
 * its lists or set namesUnseen and never clear anything. let and test are read from the raw words,
 * the others from the options and operands that grammarOf separates. A command outside the set of
 * readers gives empty effects.
 */
#include "tools/shellrisk/ShellVariableBuiltins.h"

#include "tools/shellrisk/ShellArguments.h"

#include <QRegularExpression>
#include <QSet>

namespace kolvi {

namespace {

using Word = SimpleShellCommand::Word;
using Words = QList<Word>;

// Their options come before the operands, ended by "--"; declare's "+" clusters take attributes away.
ShellArguments grammarOf(const QString& name, const Words& words)
{
    // Stays empty for declare and its kin, so in "declare -i n=1" the word n=1 is an operand and
    // not the value of -i.
    QStringList valued;
    if (name == u"read")
        valued = ShellArguments::spelled("adinNptu");
    else if (name == u"mapfile" || name == u"readarray")
        valued = ShellArguments::spelled("dnOsuCc");
    else if (name == u"printf")
        valued = {"-v"};
    return ShellArguments(words, {.valued = valued, .optionsAfterOperands = false, .plusClusters = true}, 1);
}

// The whole word must be the name: "a[0]" and "$x" fail, and readNames then sets namesUnseen for
// them.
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
    // In "x=$y" the "$" is at 2, past the name's end at 1, so x is returned. An expanding word
    // with no "$" in its text gives -1, which is below any end, so its name counts as unknown.
    if (!match.hasMatch() || (word.expands && word.text.indexOf(u'$') < match.capturedEnd(1)))
        return std::nullopt;
    return match.captured(1);
}

// Without "=" indexOf gives -1, so mid starts at 0 and the whole word comes back; callers that
// need a real value test for "=" themselves. The copy keeps the word's flags.
Word valueOf(const Word& word)
{
    Word value = word;
    value.text = word.text.mid(word.text.indexOf(u'=') + 1);
    return value;
}

// A builtin given an element of an array evaluates its subscript, which may run a command ("a[$(id)]").
void readSubscript(const Word& name, ShellVariableBuiltins::Effects& effects)
{
    if (const std::optional<QString> subscript = ShellVariableBuiltins::subscriptOf(name.text)) {
        Word expression = name;
        expression.text = *subscript;
        effects.arithmetic.append(expression);
    }
}

// A declaration's quoted value "(…)" is an array's compound value, whose subscripts ("[i]=x") are
// evaluated: each outermost "[…]" of it, read with the brackets nested inside.
void readCompoundValue(const Word& operand, ShellVariableBuiltins::Effects& effects)
{
    const QString value = valueOf(operand).text;
    if (!operand.text.contains(u'=') || !value.startsWith(u'('))
        return;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype k = 0; k < value.size(); ++k) {
        if (value[k] == u'[' && depth++ == 0)
            start = k + 1;
        // Only the "]" that closes the outermost "[" gets past this. A stray "]" at depth 0 stops
        // at the second test, so depth never goes negative. In "([a[1]]=x)" start is 2, the "]" at
        // 5 lowers depth to 1, and the one at 6 yields "a[1]".
        if (value[k] != u']' || depth == 0 || --depth > 0)
            continue;
        Word expression = operand;
        expression.text = value.mid(start, k - start);
        effects.arithmetic.append(expression);
    }
    // A bracket left open still yields an expression: the rest of the value.
    if (depth > 0) {
        Word expression = operand;
        expression.text = value.mid(start);
        effects.arithmetic.append(expression);
    }
}

// A name given as a value may be an element whose subscript is evaluated.
void readNamed(const Word& name, ShellVariableBuiltins::Effects& effects)
{
    readSubscript(name, effects);
    effects.namesUnseen = effects.namesUnseen || name.expands;
}

void readDeclaration(const ShellArguments& arguments, ShellVariableBuiltins::Effects& effects)
{
    const bool integer = arguments.has({"-i"});
    const bool reference = arguments.has({"-n"});
    for (const Word& operand : arguments.operands()) {
        readSubscript(operand, effects);
        readCompoundValue(operand, effects);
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
            // For "declare -n r=a[$i]" this records the subscript "$i", and declaredName then
            // gives a; a target such as "$t" has no readable name and sets namesUnseen.
            readSubscript(target, effects);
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

std::optional<QString> ShellVariableBuiltins::subscriptOf(const QString& name)
{
    // The greedy group runs to the last "]" that "=", "+=" or the end follows, so "a[b[1]]=2"
    // gives "b[1]". The option lets a subscript span lines.
    static const QRegularExpression element(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\[(.*)\\](\\+?=|$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = element.match(name);
    if (!match.hasMatch() || match.captured(1) == u"@" || match.captured(1) == u"*")
        return std::nullopt;
    return match.captured(1);
}

ShellVariableBuiltins::Effects ShellVariableBuiltins::read(const Words& words)
{
    static const QSet<QString> declarations{"declare", "typeset", "local", "export", "readonly"};
    static const QSet<QString> readers{"let",    "declare", "typeset",   "local",   "export", "readonly", "read",
                                       "printf", "mapfile", "readarray", "getopts", "unset",  "test",     "["};
    Effects effects;
    if (words.isEmpty() || !readers.contains(words.first().text))
        return effects;
    const QString& name = words.first().text;
    const ShellArguments arguments = grammarOf(name, words);
    if (name == u"let") {
        effects.arithmetic = words.mid(1);
    } else if (declarations.contains(name)) {
        readDeclaration(arguments, effects);
    } else if (name == u"read" || name == u"printf" || name == u"mapfile" || name == u"readarray") {
        // printf's operands are its format and data, so only -v names a variable there. read fills
        // every operand as well as the array of -a, mapfile only its first operand; mid gives an
        // empty list when there is none.
        Words names = arguments.values({"-v"}) + (name == u"read" ? arguments.values({"-a"}) : Words{});
        if (name == u"read")
            names += arguments.operands();
        else if (name != u"printf")
            names += arguments.operands().mid(0, 1);
        readNames(names, effects);
    } else if (name == u"getopts") {
        // The first operand is the list of option letters: "getopts ab: opt" gives a value to opt.
        readNames(arguments.operands().mid(1, 1), effects);
    } else if (name == u"unset" && !arguments.has({"-f"})) {
        for (const Word& operand : arguments.operands())
            readSubscript(operand, effects);
    } else if (name == u"test" || name == u"[") {
        // Looks at every position, since -v may follow "!" or another test, and stops one word
        // early so that words[k + 1] exists.
        for (qsizetype k = 1; k + 1 < words.size(); ++k) {
            if (words[k].text == u"-v")
                readNamed(words[k + 1], effects);
        }
    }
    return effects;
}

} // namespace kolvi
