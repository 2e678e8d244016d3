/*
 * Lays out the address and the sign-out button on one line with the error line below, and mirrors
 * the auth manager's error message. A click only starts the sign-out; a failure comes back through
 * errorMessageChanged, which leads to showError. That method reports a height change when the
 * error line appears or disappears, so that a container can adapt.
 */
#include "panel/pages/home/AccountRow.h"

#include "core/AuthManager.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageErrorLine.h"
#include "platform/DetachedTask.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

AccountRow::AccountRow(AuthManager& authManager, const QString& email, QWidget* parent)
    : QWidget(parent)
    , m_email(new ElidedLabel)
    , m_signOut(new PlainButton)
    , m_error(new PageErrorLine)
{
    setObjectName(QStringLiteral("accountRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    auto* identity = new QHBoxLayout;
    identity->setSpacing(6);
    auto* person = new InkSymbol(QStringLiteral("person.circle"), 11);
    PageChrome::setInk(person, 0.75);
    identity->addWidget(person);
    m_email->setFont(pixelFont(11));
    PageChrome::setInk(m_email, 0.75);
    m_email->setElideMode(Qt::ElideMiddle);
    m_email->setFullText(email);
    // The visible text may be cut in its middle, so the accessible name carries the whole address.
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

    // Aligned with the address rather than indented like a page's.
    m_error->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_error);
    // Shows an error that was already there before this row was built, since the signal below only
    // tells of later changes.
    showError(authManager.errorMessage());
    connect(&authManager, &AuthManager::errorMessageChanged, this,
            [this, &authManager] { showError(authManager.errorMessage()); });
}

// Compares the error line's state before and after the message is set, so replacing one shown
// message by another emits nothing. isHidden is used because isVisible would also be false while a
// parent is off screen, and the change would then go unnoticed.
void AccountRow::showError(const std::optional<QString>& message)
{
    const bool wasShown = !m_error->isHidden();
    m_error->setMessage(message);
    if (wasShown != !m_error->isHidden())
        emit heightChanged();
}

} // namespace kolvi
