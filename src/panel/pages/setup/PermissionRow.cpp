/*
 * Lays out one permission as a row: a tinted tile, the title over an optional description, then
 * either a badge or the buttons handed in. The granted flag is read in the constructor, where it
 * picks both the colours and the right-hand side, so a change of state needs a new row. The plate
 * behind the content is no child widget: paintEvent draws it on the row itself, beneath the
 * children.
 */
#include "panel/pages/setup/PermissionRow.h"

#include "glass/ColorAlpha.h"
#include "glass/PanelColors.h"
#include "panel/kit/ColorPlate.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kolvi {

namespace {

constexpr qreal cornerRadius = 12;
constexpr qreal borderWidth = 0.5;

// One hue serves at two strengths: 0.14 for the tile and the default 1 for the symbol on it.
QColor stateColor(bool granted, qreal opacity = 1)
{
    return withAlpha(granted ? YorbPalette::mint() : YorbPalette::amber(), opacity);
}

void setForeground(QWidget* view, const QColor& color)
{
    // Starts from the widget's own palette, so roles other than WindowText keep their colours.
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    view->setPalette(palette);
}

// The row's symbol on a rounded tile of its state's colour.
QWidget* iconTile(const QString& symbol, bool granted)
{
    auto* tile = new ColorPlate(9, stateColor(granted, 0.14));
    tile->setFixedSize(32, 32);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* face = new InkSymbol(symbol, 13);
    setForeground(face, stateColor(granted));
    layout->addWidget(face, 0, Qt::AlignCenter);
    return tile;
}

QWidget* grantedBadge()
{
    auto* badge = new QWidget;
    badge->setObjectName(QStringLiteral("grantedBadge"));
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* dot = new ColorPlate(ColorPlate::capsule, YorbPalette::mint());
    dot->setFixedSize(6, 6);
    layout->addWidget(dot);
    QLabel* word = PageChrome::text(QStringLiteral("Granted"), 11, QFont::Medium, 1.0);
    setForeground(word, YorbPalette::mint());
    layout->addWidget(word);
    return badge;
}

} // namespace

PermissionRow::PermissionRow(const QString& symbol, const QString& title, const QString& description, bool isGranted,
                             const QList<QWidget*>& buttons, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_granted(isGranted)
{
    setObjectName(QStringLiteral("permissionRow"));
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    auto* identity = new QHBoxLayout;
    identity->setSpacing(10);
    identity->addWidget(iconTile(symbol, isGranted));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(PageChrome::text(title, 13, QFont::Medium, 0.75));
    // Without a description no label is made and m_description stays null, which description() has
    // to check.
    if (!description.isEmpty()) {
        m_description = PageChrome::text(description, 10, QFont::Normal, 0.52);
        m_description->setWordWrap(true);
        texts->addWidget(m_description);
    }
    identity->addLayout(texts, 1);
    row->addLayout(identity, 1);
    // The buttons are taken up only while the permission is missing; for a granted row the list is
    // not looked at, so widgets passed with it would get no parent here.
    if (isGranted) {
        row->addWidget(grantedBadge());
    } else {
        auto* controls = new QHBoxLayout;
        controls->setSpacing(6);
        for (QWidget* button : buttons)
            controls->addWidget(button);
        row->addLayout(controls);
    }
}

QString PermissionRow::description() const
{
    return m_description ? m_description->text() : QString();
}

void PermissionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width, 0.25, comes off each side; otherwise the
    // outer half of the stroke would be clipped at the widget's edge.
    const qreal inset = borderWidth / 2;
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.fillPath(plate, PanelColors::white(0.05));
    painter.strokePath(plate, QPen(PanelColors::white(0.06), borderWidth));
}

} // namespace kolvi
