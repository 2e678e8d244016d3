#include "panel/pages/settings/AccountSection.h"

#include "core/AuthManager.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelCard.h"
#include "panel/pages/settings/DeleteAccountButton.h"
#include "platform/DetachedTask.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"

#include <QApplication>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kolvi {

namespace {

const QColor errorRed = QColor::fromRgbF(1.0f, 0.42f, 0.4f);

QWidget* emailRowOf(ElidedLabel* email, bool darkScheme)
{
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(8);
    auto* symbol = new InkSymbol(QStringLiteral("person.circle.fill"), 15);
    PageChrome::setInk(symbol, 0.52, darkScheme);
    layout->addWidget(symbol);
    email->setElideMode(Qt::ElideMiddle);
    email->setFont(pixelFont(12));
    PageChrome::setInk(email, 0.75, darkScheme);
    layout->addWidget(email, 1);
    return row;
}

PlainButton* signOutButtonOf(bool darkScheme)
{
    auto* button = new PlainButton;
    button->setAccessibleName(QStringLiteral("Sign out"));
    auto* face = new PanelCard(12, 0.06, 0);
    auto* layout = new QHBoxLayout(face);
    layout->setContentsMargins(14, 11, 14, 11);
    layout->setSpacing(8);
    layout->addWidget(new InkSymbol(QStringLiteral("rectangle.portrait.and.arrow.right"), 12));
    auto* text = new QLabel(QStringLiteral("Sign out"));
    text->setFont(pixelFont(13, QFont::DemiBold));
    layout->addWidget(text);
    layout->addStretch(1);
    PageChrome::setInk(face, 1, darkScheme);
    auto* faceLayout = new QHBoxLayout(button);
    faceLayout->setContentsMargins(0, 0, 0, 0);
    faceLayout->addWidget(face);
    button->adoptLabelWidgets();
    return button;
}

QLabel* wrappingLine(qreal opacity, bool darkScheme)
{
    QLabel* line = PageChrome::text(QString(), 11, QFont::Normal, opacity, darkScheme);
    line->setWordWrap(true);
    return line;
}

} // namespace

const QString AccountSection::warningText =
    QStringLiteral("This permanently deletes your account together with its memory and its connections. "
                   "It can't be undone.");

AccountSection::AccountSection(AuthManager& authManager, Clock& clock, bool darkScheme, QWidget* parent)
    : QWidget(parent)
    , m_authManager(authManager)
    , m_clock(clock)
    , m_email(new ElidedLabel)
    , m_signOut(signOutButtonOf(darkScheme))
    , m_delete(new DeleteAccountButton(clock))
    , m_warning(wrappingLine(0.52, darkScheme))
    , m_error(wrappingLine(1, darkScheme))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_emailRow = emailRowOf(m_email, darkScheme);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel* header = PageChrome::text(QStringLiteral("ACCOUNT"), 10, QFont::DemiBold, 0.52, darkScheme);
    column->addWidget(header);
    column->addWidget(m_emailRow);
    column->addWidget(m_signOut);
    column->addWidget(m_delete);
    m_warning->setText(warningText);
    column->addWidget(m_warning);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, errorRed);
    m_error->setPalette(red);
    column->addWidget(m_error);

    connect(m_signOut, &QAbstractButton::clicked, this, [this] { runDetached(m_authManager.signOut(), this); });
    connect(m_delete, &QAbstractButton::clicked, this, &AccountSection::tapDelete);
    connect(&m_authManager, &AuthManager::currentUserChanged, this, &AccountSection::showAccount);
    connect(&m_authManager, &AuthManager::errorMessageChanged, this, &AccountSection::showAccount);
    showAccount();
    showDeletion();
}

AccountSection::~AccountSection()
{
    qApp->removeEventFilter(this);
}

void AccountSection::tapDelete()
{
    if (m_isDeleting)
        return;
    if (!m_confirmingDelete) {
        arm();
        return;
    }
    m_disarmTimer.cancel();
    qApp->removeEventFilter(this);
    m_isDeleting = true;
    showDeletion();
    QCoro::connect(m_authManager.deleteAccount(), this, [this](bool) {
        // Success or not, the section is idle again; a success has signed the user out already.
        m_isDeleting = false;
        m_confirmingDelete = false;
        showDeletion();
    });
}

void AccountSection::arm()
{
    m_confirmingDelete = true;
    m_disarmTimer = m_clock.schedule(disarmDelay, this, [this] { disarm(); });
    // Presses anywhere else in the program disarm; the delete button's own second tap deletes.
    qApp->installEventFilter(this);
    showDeletion();
}

void AccountSection::disarm()
{
    if (!m_confirmingDelete || m_isDeleting)
        return;
    m_disarmTimer.cancel();
    qApp->removeEventFilter(this);
    m_confirmingDelete = false;
    showDeletion();
}

bool AccountSection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* pressed = qobject_cast<QWidget*>(watched);
        if (pressed && pressed != m_delete && !m_delete->isAncestorOf(pressed))
            disarm();
    }
    return QWidget::eventFilter(watched, event);
}

void AccountSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    disarm();
}

void AccountSection::showAccount()
{
    const QString address = m_authManager.currentUserEmail();
    m_email->setFullText(address);
    m_emailRow->setVisible(!address.isEmpty());
    const QString error = m_authManager.errorMessageText();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

void AccountSection::showDeletion()
{
    using Phase = DeleteAccountButton::Phase;
    m_delete->setPhase(m_isDeleting ? Phase::deleting : m_confirmingDelete ? Phase::armed : Phase::idle);
    m_warning->setVisible(m_confirmingDelete);
    m_signOut->setEnabled(!m_isDeleting);
}

} // namespace kolvi
