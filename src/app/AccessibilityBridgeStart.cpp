/*
 * Swaps Qt's root-object handler for one that only remembers the root, then removes it and replays
 * that root.
 */
#include "app/AccessibilityBridgeStart.h"

#include <QAccessible>
#include <QPointer>

namespace kolvi {

namespace {

bool isHolding = false;
QPointer<QObject> heldRoot;

void hold(QObject* root)
{
    heldRoot = root;
}

} // namespace

void AccessibilityBridgeStart::holdBack()
{
    QAccessible::installRootObjectHandler(&hold);
    isHolding = true;
}

void AccessibilityBridgeStart::letStart()
{
    if (!isHolding)
        return;
    isHolding = false;
    // Removed before setRootObject(), which would otherwise call hold() again.
    QAccessible::installRootObjectHandler(nullptr);
    if (QObject* root = heldRoot.data()) {
        heldRoot.clear();
        QAccessible::setRootObject(root);
    }
}

} // namespace kolvi
