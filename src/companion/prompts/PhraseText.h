#pragma once

#include <QString>
#include <QStringList>

namespace kolvi {

// How the fixed phrase tables read a request text: lower-cased and trimmed at both ends only, so
// inner punctuation stays and a phrase also matches inside a longer word.
namespace PhraseText {
// Lower-cased, then trimmed of white space and line breaks.
QString normalized(const QString& transcript);
// The same, with punctuation trimmed at both ends as well.
QString normalizedWithoutPunctuation(const QString& transcript);
// Words are what single spaces separate; tabs and other blanks inside a word do not split it.
qsizetype wordCount(const QString& text);
bool containsAny(const QString& text, const QStringList& phrases);
} // namespace PhraseText

} // namespace kolvi
