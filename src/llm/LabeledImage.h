#pragma once

#include <QByteArray>
#include <QString>

namespace kolvi {

// A screenshot of the current turn (PNG or JPEG bytes) with the label the caller wrote for it.
struct LabeledImage {
    QByteArray data;
    QString label;
};

} // namespace kolvi
