#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <limits>
#include <optional>

namespace kolvi {

// Whole numbers read from JSON. JSON numbers are doubles, and casting one outside the integer's
// range is undefined: a file or a server could make the program misbehave with a number like 1e20.
// Every JSON number that becomes an integer is read through here.
class JsonInteger {
public:
    // The value as a whole number within [min, max]; none when it is no number, has a fraction or
    // lies outside.
    static std::optional<qint64> read(const QJsonValue& value, qint64 min = std::numeric_limits<qint64>::min(),
                                      qint64 max = std::numeric_limits<qint64>::max());
    // The same for a number already taken out of its JSON value.
    static std::optional<qint64> fromDouble(double number, qint64 min = std::numeric_limits<qint64>::min(),
                                            qint64 max = std::numeric_limits<qint64>::max());
};

} // namespace kolvi
