#include "app/StatusItem.h"

#include <QIcon>

namespace kolvi {

StatusItem::StatusItem(QObject* parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_icon(std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/icons/YorbMenuBarIcon.svg"))))
{
    // Where a tray item has a menu, it offers what the panel offers at its foot.
    m_menu->addAction(QStringLiteral("Open Kolvi"), this, &StatusItem::openRequested);
    m_menu->addAction(QStringLiteral("Quit Kolvi"), this, &StatusItem::quitRequested);
    m_icon->setToolTip(QStringLiteral("Kolvi"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
    });
    m_icon->show();
}

StatusItem::~StatusItem() = default;

} // namespace kolvi
