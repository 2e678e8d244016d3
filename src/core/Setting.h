#pragma once

#include <QString>

namespace kolvi {

// One row of the settings table: the key a value is stored under, its type and its value while
// nothing (or nothing of that type) is stored.
template <typename T> struct Setting {
    QString key;
    T fallback;
    // The key an earlier version stored it under; a value found only there moves to key on first read.
    QString olderKey = {};
};

} // namespace kolvi
