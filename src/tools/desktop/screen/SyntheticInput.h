#pragma once

#include <QCoroTask>
#include <QPoint>
#include <QString>

namespace kolvi {

// The synthetic pointer and paste the accessibility tools fall back on when an element will not
// press or take text itself.
class SyntheticInput {
public:
    virtual ~SyntheticInput() = default;

    // A left click at a point in global screen coordinates; false when it could not be posted.
    virtual QCoro::Task<bool> leftClick(QPoint globalPoint) = 0;
    // Puts text on the clipboard and posts the paste keys to whatever has focus; false when the
    // keys could not be posted.
    virtual QCoro::Task<bool> paste(QString text) = 0;
};

} // namespace kolvi
