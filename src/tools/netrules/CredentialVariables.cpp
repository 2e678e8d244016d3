#include "tools/netrules/CredentialVariables.h"

#include "tools/netrules/NetTables.h"

#include <QRegularExpression>

#include <algorithm>

namespace kolvi {

namespace {

bool namedAsCredential(const QString& name)
{
    const QStringList& parts = NetTables::credentialNameParts();
    if (std::any_of(parts.begin(), parts.end(),
                    [&](const QString& part) { return name.contains(part, Qt::CaseInsensitive); }))
        return true;
    const QStringList words = name.toUpper().split(u'_', Qt::SkipEmptyParts);
    const QStringList& credentialWords = NetTables::credentialNameWords();
    if (std::any_of(words.begin(), words.end(), [&](const QString& word) { return credentialWords.contains(word); }))
        return true;
    const QStringList& names = NetTables::credentialNames();
    return std::any_of(names.begin(), names.end(), [&](const QString& known) {
        return known.endsWith(u'*') ? name.startsWith(QStringView(known).chopped(1)) : name == known;
    });
}

// An address with a password in its user part: "scheme://user:password@", the user maybe empty.
bool carriesPassword(const QString& value)
{
    static const QRegularExpression address(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^/@\\s]*:[^/@\\s]+@"));
    return address.match(value).hasMatch();
}

} // namespace

bool CredentialVariables::isWithheld(const QString& name, const QString& value)
{
    return NetTables::agentVariables().contains(name) || namedAsCredential(name) || carriesPassword(value);
}

} // namespace kolvi
