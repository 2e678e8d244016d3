/*
 * Steps through Qt's grapheme boundaries, so a cut falls between clusters and never inside one.
 */
#include "platform/GraphemeText.h"

#include <QTextBoundaryFinder>

namespace kolvi {

qsizetype GraphemeText::count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString GraphemeText::left(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before n clusters, so all of it is the result.
        if (next == -1)
            return text;
        position = next;
    }
    return text.left(position);
}

QString GraphemeText::truncated(const QString& text, qsizetype limit)
{
    const QString head = left(text, limit);
    // The head is a prefix, so equal sizes mean nothing was cut: with limit 2, "ab" stays as it is
    // and "abc" becomes "ab…".
    if (head.size() == text.size())
        return text;
    return head + QChar(0x2026);
}

} // namespace kolvi
