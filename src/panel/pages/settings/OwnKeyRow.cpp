#include "panel/pages/settings/OwnKeyRow.h"

#include "core/UserAPIKeys.h"
#include "glass/PanelColors.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelCard.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"
#include "ui/YorbPalette.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kolvi {

namespace {

const QColor keyBlue = QColor::fromRgbF(0.27f, 0.56f, 1.0f);
const QColor systemGreen(52, 199, 89);
const QColor errorRed = QColor::fromRgbF(1.0f, 0.42f, 0.4f);

// The colour for a style sheet, its own opacity times opacity.
QString css(const QColor& color, qreal opacity = 1)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF() * opacity);
}

// Disabled, a capsule reads as a faint plate with its text in the faintest ink, still readable.
PlainButton* capsuleButton(const QString& text, const QColor& ink, const QColor& fill, int horizontalPadding)
{
    auto* button = new PlainButton;
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* face = new QLabel(text);
    face->setTextFormat(Qt::PlainText);
    face->setFont(pixelFont(12, QFont::DemiBold));
    face->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 14px; padding: 7px %3px; }"
                                       "QLabel:disabled { color: %4; background: %5; }")
                            .arg(css(ink), css(fill), QString::number(horizontalPadding),
                                 css(PanelColors::adaptiveTextColor(PanelColors::faintestInk)),
                                 css(PanelColors::white(0.06))));
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(face);
    button->adoptLabelWidgets();
    return button;
}

QWidget* keySetBadge(bool darkScheme)
{
    auto* badge = new QWidget;
    badge->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* dot = new QLabel;
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(css(systemGreen)));
    layout->addWidget(dot);
    layout->addWidget(PageChrome::text(QStringLiteral("Your key is set"), 11, QFont::Normal, 0.75, darkScheme));
    layout->addStretch(1);
    return badge;
}

// Saves key and reads it back: true only when the keyring now holds exactly that key.
QCoro::Task<bool> savedAsTyped(QString account, QString key, UserAPIKeys& keys)
{
    co_await keys.save(account, key);
    const Result<std::optional<QString>> stored = co_await keys.lookUp(account);
    co_return stored.isSuccess() && stored.value() == key;
}

// Removes the key and reads back what is left.
QCoro::Task<Result<std::optional<QString>>> removedKey(QString account, UserAPIKeys& keys)
{
    co_await keys.save(account, std::nullopt);
    co_return co_await keys.lookUp(account);
}

bool holdsKey(const std::optional<QString>& stored)
{
    return stored && !stored->isEmpty();
}

} // namespace

const QString OwnKeyRow::saveFailedMessage = QStringLiteral("Couldn't save the key to the system keyring.");
const QString OwnKeyRow::removeFailedMessage = QStringLiteral("Couldn't remove the key from the system keyring.");

OwnKeyRow::OwnKeyRow(Account account, UserAPIKeys& keys, bool darkScheme, QWidget* parent)
    : QWidget(parent)
    , m_account(std::move(account))
    , m_keys(keys)
    , m_symbol(new InkSymbol(m_account.symbol, 17))
    , m_badge(keySetBadge(darkScheme))
    , m_field(new QLineEdit)
    , m_unavailable(PageChrome::text(QStringLiteral("Keyring unavailable"), 11, QFont::Normal, 0.52, darkScheme))
    , m_error(PageChrome::text(QString(), 11, QFont::Normal, 1, darkScheme))
    // White on keyBlue reads at 3:1, on the deeper blue of the panel's other filled buttons at 5:1.
    , m_save(capsuleButton(QStringLiteral("Save"), Qt::white, YorbPalette::accent(), 16))
    , m_remove(capsuleButton(QStringLiteral("Remove"), PanelColors::adaptiveTextColor(0.75, darkScheme),
                             PanelColors::white(0.08), 14))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* tile = new PanelCard(10, 0.06, 0);
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    row->addWidget(tile);

    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    column->addWidget(PageChrome::text(m_account.title, 12.5, QFont::DemiBold, 1, darkScheme));
    column->addWidget(m_badge);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(m_account.placeholder);
    m_field->setAccessibleName(m_account.title);
    m_field->setMaximumWidth(260);
    m_field->setFont(pixelFont(12));
    m_field->setFrame(false);
    PageChrome::setFieldInk(m_field, darkScheme);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 5px 8px; }")
            .arg(css(Qt::white, 0.06)));
    column->addWidget(m_field);
    column->addWidget(m_unavailable);
    m_error->setWordWrap(true);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, errorRed);
    m_error->setPalette(red);
    m_error->hide();
    column->addWidget(m_error);
    row->addLayout(column, 1);
    row->addSpacing(8);
    row->addWidget(m_save);
    row->addWidget(m_remove);

    // Both rows have a Save and a Remove: the spoken names say which key.
    m_save->setAccessibleName(QStringLiteral("Save ") + m_account.title);
    m_remove->setAccessibleName(QStringLiteral("Remove ") + m_account.title);
    connect(m_field, &QLineEdit::textChanged, this, &OwnKeyRow::updateSaveEnabled);
    connect(m_save, &QAbstractButton::clicked, this, &OwnKeyRow::save);
    connect(m_remove, &QAbstractButton::clicked, this, &OwnKeyRow::remove);
    setState(State::checking);
}

QString OwnKeyRow::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

QColor OwnKeyRow::symbolColor() const
{
    return m_symbol->palette().color(QPalette::WindowText);
}

void OwnKeyRow::refresh()
{
    setState(State::checking);
    QCoro::connect(m_keys.lookUp(m_account.name), this, [this](const Result<std::optional<QString>>& stored) {
        if (!stored.isSuccess())
            setState(State::unavailable);
        else
            setState(holdsKey(stored.value()) ? State::set : State::notSet);
    });
}

void OwnKeyRow::save()
{
    // Only what the field holds beyond white space is a key; the store trims the same way.
    const QString key = m_field->text().trimmed();
    if (m_state != State::notSet || key.isEmpty())
        return;
    setError(QString());
    setState(State::saving);
    QCoro::connect(savedAsTyped(m_account.name, key, m_keys), this, [this](bool saved) {
        if (!saved) {
            // The typed key stays in the field, so the user can try again.
            setError(saveFailedMessage);
            setState(State::notSet);
            return;
        }
        // setText, unlike clear(), also empties the undo history, so no undo brings the key back.
        m_field->setText(QString());
        setState(State::set);
    });
}

void OwnKeyRow::remove()
{
    if (m_state != State::set)
        return;
    setError(QString());
    setState(State::removing);
    QCoro::connect(removedKey(m_account.name, m_keys), this, [this](const Result<std::optional<QString>>& left) {
        if (!left.isSuccess()) {
            setState(State::unavailable);
        } else if (holdsKey(left.value())) {
            setError(removeFailedMessage);
            setState(State::set);
        } else {
            setState(State::notSet);
        }
    });
}

void OwnKeyRow::setState(State state)
{
    m_state = state;
    const bool showsKey = state == State::set || state == State::removing;
    const bool unavailable = state == State::unavailable;
    m_badge->setVisible(showsKey);
    m_remove->setVisible(showsKey);
    m_remove->setEnabled(state == State::set);
    m_field->setVisible(!showsKey && !unavailable);
    m_field->setEnabled(state == State::notSet);
    m_save->setVisible(!showsKey && !unavailable);
    m_unavailable->setVisible(unavailable);
    QPalette palette = m_symbol->palette();
    palette.setColor(QPalette::WindowText, showsKey ? systemGreen : keyBlue);
    m_symbol->setPalette(palette);
    updateSaveEnabled();
}

void OwnKeyRow::setError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void OwnKeyRow::updateSaveEnabled()
{
    m_save->setEnabled(m_state == State::notSet && !m_field->text().trimmed().isEmpty());
}

} // namespace kolvi
