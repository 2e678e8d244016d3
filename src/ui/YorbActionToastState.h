#pragma once

#include "ui/YorbActionToast.h"

#include <QObject>
#include <optional>

namespace kolvi {

// What the toast view draws: the latest toast (kept after it fades) and whether the chip is in its
// shown pose.
class YorbActionToastState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
public:
    using QObject::QObject;

    const std::optional<YorbActionToast>& current() const { return m_current; }
    void setCurrent(const YorbActionToast& toast);

    bool isPresented() const { return m_isPresented; }
    // Publishes a change even when the value stays the same.
    void setPresented(bool presented);

signals:
    void currentChanged();
    void isPresentedChanged();

private:
    std::optional<YorbActionToast> m_current;
    bool m_isPresented = false;
};

} // namespace kolvi
