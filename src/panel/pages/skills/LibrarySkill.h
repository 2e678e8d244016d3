#pragma once

#include <QString>
#include <optional>

namespace kolvi {

// One skill of the online library as the skills page shows and installs it.
struct LibrarySkill {
    // The library's identifier; an installed copy keeps it as its remote id.
    QString id;
    QString name;
    QString summary;
    QString whenToUse;
    QString instructions;
    QString category;
    // A symbol name of the library's choosing.
    QString icon;
    std::optional<QString> authorName{};
    // The number of installs.
    std::optional<qint64> usageCount{};
    std::optional<bool> isTrending{};

    friend bool operator==(const LibrarySkill&, const LibrarySkill&) = default;
};

} // namespace kolvi
