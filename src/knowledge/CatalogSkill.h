#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// One skill of the online library, as its routes send it (snake-case keys).
struct CatalogSkill {
    // The library's id; never trusted as a piece of an address as it stands.
    QString id;
    QString name;
    QString summary;
    QString whenToUse;
    QString instructions;
    QString category;
    // A symbol name, looked up in the symbol table; never a path.
    QString icon;
    std::optional<QString> builtFor{};
    std::optional<QStringList> goodFor{};
    std::optional<QString> authorName{};
    // How many people installed it.
    std::optional<qint64> usageCount{};
    std::optional<bool> isTrending{};

    bool trending() const { return isTrending.value_or(false); }

    // None when a required key is missing or any key holds a value of the wrong type; an optional
    // key may be absent or null.
    static std::optional<CatalogSkill> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const CatalogSkill&, const CatalogSkill&) = default;
};

} // namespace kolvi
