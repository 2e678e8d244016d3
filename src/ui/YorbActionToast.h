#pragma once

#include <QString>
#include <QUuid>

namespace kolvi {

// One confirmation chip. The id is fresh for every shown toast, so a repeated text is a new toast.
struct YorbActionToast {
    QUuid id;
    QString iconSystemName;
    QString title;
    QString subtitle;

    friend bool operator==(const YorbActionToast&, const YorbActionToast&) = default;
};

} // namespace kolvi
