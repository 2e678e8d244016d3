#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace kolvi {

// One card of the capabilities showcase.
struct CapabilityShowcaseItem {
    QUuid id = QUuid::createUuid();
    // A symbol image name.
    QString icon;
    QString title;
    QString blurb;
    // What the capabilities introduction says for the card.
    QString spokenLine;
};

// The eight cards, in the order they are presented; built once, with ids that stay for the run.
const QList<CapabilityShowcaseItem>& capabilityShowcaseItems();

} // namespace kolvi
