#pragma once

#include "overlay/headsup/YorbCapabilitiesShowcaseState.h"

#include <QObject>

#include <optional>

namespace kolvi {

// Owner of the showcase state that the capabilities introduction drives and the capabilities page
// reads. Main thread only.
class YorbCapabilitiesShowcaseController : public QObject {
    Q_OBJECT
public:
    // The program's one showcase, made on first use.
    static YorbCapabilitiesShowcaseController& shared();

    using QObject::QObject;

    YorbCapabilitiesShowcaseState& state() { return m_state; }
    // index: a position among the cards, or none; the page animates the change.
    void setHighlightedIndex(std::optional<int> index) { m_state.setHighlightedIndex(index); }

private:
    YorbCapabilitiesShowcaseState m_state;
};

} // namespace kolvi
