#pragma once

#include "core/AuthTypes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace kolvi {

// Where the backend auth client keeps its session between launches, under keys of its choosing.
// The bytes are opaque to the storage.
class AuthLocalStorage {
public:
    virtual ~AuthLocalStorage() = default;

    // None when the value is kept, else why it couldn't be.
    virtual QCoro::Task<std::optional<Error>> store(QString key, QByteArray value) = 0;
    // Never fails: unreadable or missing values are absent.
    virtual QCoro::Task<std::optional<QByteArray>> retrieve(QString key) = 0;
    // Never fails.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace kolvi
