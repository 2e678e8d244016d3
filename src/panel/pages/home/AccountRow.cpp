#include "panel/pages/home/AccountRow.h"

#include "core/AuthManager.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "platform/DetachedTask.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>

namespace kolvi {

AccountRow::AccountRow(AuthManager& authManager, const QString& email, QWidget* parent)
    : QWidget(parent)
    , m_email(new ElidedLabel)
    , m_signOut(new PlainButton)
{
    setObjectName(QStringLiteral("accountRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* identity = new QHBoxLayout;
    identity->setSpacing(6);
    auto* person = new InkSymbol(QStringLiteral("person.circle"), 11);
    PageChrome::setInk(person, 0.75);
    identity->addWidget(person);
    m_email->setFont(pixelFont(11));
    PageChrome::setInk(m_email, 0.75);
    m_email->setElideMode(Qt::ElideMiddle);
    m_email->setFullText(email);
    m_email->setAccessibleName(email);
    identity->addWidget(m_email, 1);
    row->addLayout(identity, 1);

    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setAccessibleName(QStringLiteral("Sign out"));
    auto* label = new QHBoxLayout(m_signOut);
    label->setContentsMargins(0, 0, 0, 0);
    label->addWidget(PageChrome::text(QStringLiteral("Sign out"), 11, QFont::Medium, 0.75));
    m_signOut->adoptLabelWidgets();
    // A failed sign-out keeps the user, and the auth manager says why.
    connect(m_signOut, &PlainButton::clicked, &authManager,
            [&authManager] { runDetached(authManager.signOut(), &authManager); });
    row->addWidget(m_signOut);
}

} // namespace kolvi
