#pragma once

#include <QList>
#include <QLocale>
#include <QStringList>

#include <optional>

namespace kolvi {

// The language a meeting is transcribed in, out of those the on-device engine has.
class MeetingLocale {
public:
    // The supported locale closest to the user's: the current locale itself, then its language,
    // then the language of each preferred language in order, then English, then the first one.
    // Absent when nothing is supported.
    static std::optional<QLocale> resolve(const QList<QLocale>& supported, const QLocale& current,
                                          const QStringList& preferredLanguages);
};

} // namespace kolvi
