/*
 * Works out from a parsed command line which modes or access lists it sets and on which files,
 * then answers two questions about them. The constructor sorts the words into m_modes and m_files,
 * and the two queries only read those lists. Each query pairs a test of the mode's text with a
 * ShellPaths test of the file's name, and it holds when some mode and some file pass, as every
 * mode applies to every file. Nothing is looked up on disk.
 */
#include "tools/shellrisk/ShellModeChange.h"

#include "tools/shellrisk/ShellPaths.h"

#include <QRegularExpression>

#include <algorithm>

namespace kolvi {

namespace {

using Word = ShellArguments::Word;

const QRegularExpression& numeric()
{
    // One to four octal digits, so that callers can count from the end: others come last, the
    // group before them, then the owner.
    static const QRegularExpression numeric(QStringLiteral("^[0-7]{1,4}$"));
    return numeric;
}

const QRegularExpression& clause()
{
    // Captures whom the clause is for, its operator and its permissions. The first and last may be
    // empty, as in "+r" or "go=", but the operator must be there, so an empty mode doesn't match.
    static const QRegularExpression clause(QStringLiteral("^([ugoa]*)([-+=])([rwxXst]*)$"));
    return clause;
}

// A mode that leaves the owner unable to list or enter a folder: numeric, symbolic ("u-x,go="),
// or the owner's entry of an access list ("u::rw-").
bool takesOwnersAccess(const QString& mode)
{
    static const QRegularExpression ownerEntry(QStringLiteral("^(u|user)::([rwxX-]*)$"));
    if (numeric().match(mode).hasMatch()) {
        // Leading digits may be left out and count as 0, so "77" gives the owner nothing. Listing
        // a folder takes 4 and entering it 1, hence the 5: "0600" has owner digit 6, 6 & 5 is 4,
        // and access is lost, while "500" keeps it.
        const int owner = mode.size() >= 3 ? mode.at(mode.size() - 3).digitValue() : 0;
        return (owner & 5) != 5;
    }
    for (const QString& part : mode.split(u',')) {
        const QRegularExpressionMatch entry = ownerEntry.match(part);
        // An owner's entry is rewritten as a clause so that one test serves both: "u::rw-" becomes
        // "u=rw", which lacks x and so locks the owner out. The dashes must go, as the clause
        // pattern takes none among the permissions.
        const QRegularExpressionMatch match =
            clause().match(entry.hasMatch() ? QStringLiteral("u=") + entry.captured(2).remove(u'-') : part);
        const QString who = match.captured(1);
        const QString granted = match.captured(3);
        const bool owner = who.isEmpty() || who.contains(u'u') || who.contains(u'a');
        // On a folder, X is x.
        const bool search = granted.contains(u'x') || granted.contains(u'X');
        const bool keepsBoth = granted.contains(u'r') && search;
        const bool removesOne = granted.contains(u'r') || search;
        // hasMatch() has to be asked as well, because a part that doesn't match leaves `who`
        // empty, and an empty `who` counts as the owner. "-" needs to remove only one of the two
        // permissions, while "=" must grant both to keep access.
        if (match.hasMatch() && owner
            && ((match.captured(2) == u"-" && removesOne) || (match.captured(2) == u"=" && !keepsBoth)))
            return true;
    }
    return false;
}

// A mode that lets someone other than the owner read: the group's or others' digit, a clause for
// them (or for all, as "+r" is), or an access list's entry for a named user, a group or others.
bool opensToOthers(const QString& mode)
{
    static const QRegularExpression entry(
        QStringLiteral("^(d:|default:)?(u|user|g|group|o|other)(:[^:]*)?:([rwxX-]*)$"));
    if (numeric().match(mode).hasMatch()) {
        // 4 is the read bit: "640" gives 4 | 0 and opens the file, "711" gives 1 | 1 and doesn't.
        // The pattern asks for at least one digit, so back() has a character to read.
        const int group = mode.size() >= 2 ? mode.at(mode.size() - 2).digitValue() : 0;
        const int others = mode.back().digitValue();
        return ((group | others) & 4) != 0;
    }
    for (const QString& part : mode.split(u',')) {
        const QRegularExpressionMatch listed = entry.match(part);
        if (listed.hasMatch()) {
            // The third capture includes its colon. In "u::rw-" it is ":" alone, which means the
            // owner, while in "u:www:r--" it is ":www", a named user, and the r counts.
            const bool owner = listed.captured(2).startsWith(u'u') && listed.captured(3).size() <= 1;
            if (!owner && listed.captured(4).contains(u'r'))
                return true;
            continue;
        }
        const QRegularExpressionMatch match = clause().match(part);
        const QString who = match.captured(1);
        const bool others = who.isEmpty() || who.contains(u'g') || who.contains(u'o') || who.contains(u'a');
        // Both "+" and "=" can grant reading, so only "-" is ruled out: "go=rX" opens the file,
        // "o-r" and "u+r" don't.
        if (match.hasMatch() && others && match.captured(2) != u"-" && match.captured(3).contains(u'r'))
            return true;
    }
    return false;
}

} // namespace

ShellModeChange::ShellModeChange(const ShellPrograms::Program& program, const ShellArguments& parsed)
{
    const ShellArguments::Words& operands = parsed.operands();
    // The number of leading operands that are not files: one when the mode is itself an operand,
    // none when options carry it.
    qsizetype files = 1;
    if (program.modeIsAccessList && !program.accessListOptions.isEmpty()) {
        for (const Word& value : parsed.values(program.accessListOptions))
            m_modes.append(value.text);
        files = 0;
    } else {
        // With no operands, value(0) gives an empty word, whose text matches none of the patterns
        // above.
        m_modes.append(operands.value(0).text);
    }
    // A mode such as "-x" reads as an option.
    for (const ShellArguments::Option& option : parsed.options()) {
        // In `chmod -x ~` the only operand is "~", which was taken for the mode above. The list is
        // therefore replaced with "-x", not added to, and the operands all count as files.
        if (!program.modeIsAccessList && option.spelling.size() == 2
            && QStringLiteral("rwxXst").contains(option.spelling.back())) {
            m_modes = {u'-' + option.spelling.back()};
            files = 0;
        }
    }
    m_files = operands.mid(std::min(files, operands.size()));
}

bool ShellModeChange::locksOwnerOut() const
{
    // With no files any_of is false, so a command that names none locks nobody out.
    return std::any_of(m_files.begin(), m_files.end(),
                       [](const Word& file) { return ShellPaths::coversHome(file.text); })
        && std::any_of(m_modes.begin(), m_modes.end(), takesOwnersAccess);
}

bool ShellModeChange::opensSecret() const
{
    return std::any_of(m_modes.begin(), m_modes.end(), opensToOthers)
        && std::any_of(m_files.begin(), m_files.end(),
                       [](const Word& file) { return ShellPaths::holdsSecrets(file.text); });
}

} // namespace kolvi
