/*
 * Picks a transcription locale by trying ever looser matches and stopping at the first hit. Within
 * one language the order of the supported list decides.
 */
#include "meetings/MeetingLocale.h"

#include <algorithm>

namespace kolvi {

namespace {

std::optional<QLocale> firstOfLanguage(const QList<QLocale>& supported, QLocale::Language language)
{
    // An unrecognized language name makes a QLocale of the C locale; without this check it could
    // match a supported C entry instead of letting the next preference be tried.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return std::nullopt;
    const auto found = std::find_if(supported.begin(), supported.end(),
                                    [&](const QLocale& locale) { return locale.language() == language; });
    return found == supported.end() ? std::nullopt : std::optional(*found);
}

} // namespace

std::optional<QLocale> MeetingLocale::resolve(const QList<QLocale>& supported, const QLocale& current,
                                              const QStringList& preferredLanguages)
{
    if (supported.isEmpty())
        return std::nullopt;
    // With en_US and de_DE supported and de_AT current, no name matches here, and the language
    // step below then finds de_DE.
    const auto same = std::find_if(supported.begin(), supported.end(),
                                   [&](const QLocale& locale) { return locale.name() == current.name(); });
    if (same != supported.end())
        return *same;
    if (auto sameLanguage = firstOfLanguage(supported, current.language()))
        return sameLanguage;
    for (const QString& preferred : preferredLanguages) {
        if (auto ofPreferred = firstOfLanguage(supported, QLocale(preferred).language()))
            return ofPreferred;
    }
    if (auto english = firstOfLanguage(supported, QLocale::English))
        return english;
    // Safe to call first() because an empty list has already returned above.
    return supported.first();
}

} // namespace kolvi
