#pragma once

#include "overlay/headsup/CapabilityShowcaseItem.h"

#include <QObject>

#include <optional>

namespace kolvi {

// Which capability card is presented now: the capabilities introduction moves the highlight from
// card to card and the panel's capabilities page shows it. Main thread only.
class YorbCapabilitiesShowcaseState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented CONSTANT)
    Q_PROPERTY(std::optional<int> highlightedIndex READ highlightedIndex NOTIFY highlightedIndexChanged)
public:
    using QObject::QObject;

    // The showcase has no window of its own: it is never presented apart from the panel's page.
    bool isPresented() const { return false; }
    // A position in items(), or none.
    std::optional<int> highlightedIndex() const { return m_highlightedIndex; }
    void setHighlightedIndex(std::optional<int> index);
    // The eight cards, the same for the whole run.
    const QList<CapabilityShowcaseItem>& items() const { return capabilityShowcaseItems(); }

signals:
    void highlightedIndexChanged();

private:
    std::optional<int> m_highlightedIndex;
};

} // namespace kolvi
