/*
 * Shows one service with its tile, name and description, and the button that connects or
 * disconnects it. The constructor builds the widgets for every state up front, and showState then
 * only hides, shows, enables and recolours them. Clicks leave as connectClicked and
 * disconnectClicked without changing the row, so its owner has to call showState once the
 * connection's state moves on.
 */
#include "panel/pages/connections/ConnectionRow.h"

#include "glass/PanelColors.h"
#include "panel/kit/CapsuleLabel.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelSpinner.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// White on the accent blue of the row's symbol reads at 3:1; on the deeper blue of the panel's
// other filled buttons at 5:1.
CapsuleLabel* connectFace(const QString& text, QWidget* leading = nullptr)
{
    return new CapsuleLabel(
        text, {pixelFont(12, QFont::DemiBold), QMargins(16, 7, 16, 7), Qt::white, YorbPalette::accent()}, leading);
}

// The green dot and "Connected".
QWidget* connectedStatus()
{
    auto* status = new QWidget;
    status->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* dot = new QWidget;
    dot->setFixedSize(6, 6);
    dot->setAttribute(Qt::WA_StyledBackground);
    // The radius of 3 is half the side of 6, which turns the square into a circle. The style sheet
    // holds a fixed colour name, so it is written once for the widget's life.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(ConnectionRow::green().name()));
    row->addWidget(dot);
    row->addWidget(PageChrome::text(QStringLiteral("Connected"), 11.5, QFont::Normal, 0.75));
    row->addStretch(1);
    return status;
}

} // namespace

QColor ConnectionRow::accentBlue()
{
    return QColor::fromRgbF(0.27f, 0.56f, 1.0f);
}

QColor ConnectionRow::green()
{
    // The desktop's usual green of a good state, as bright as the dark panel needs.
    return QColor(48, 209, 88);
}

// symbolView is an optional way out for the symbol, for a caller that wants to recolour it later;
// null skips it. The symbol still belongs to the tile and is gone when the tile is deleted, so the
// pointer must not be used beyond that.
QWidget* ConnectionRow::tile(const QString& symbol, const QColor& color, InkSymbol** symbolView)
{
    auto* tile = new PanelCard(10, 0.06, 0);
    tile->setFixedSize(40, 40);
    auto* centre = new QHBoxLayout(tile);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* view = new InkSymbol(symbol, 17);
    PageChrome::setForeground(view, color);
    centre->addWidget(view, 0, Qt::AlignCenter);
    if (symbolView)
        *symbolView = view;
    return tile;
}

// makeConnectButton runs from the initialiser list and, besides returning the button, sets
// m_connectFace and m_connectingFace. Those two and m_symbol, which tile fills in the body, must
// be in place before showState runs.
ConnectionRow::ConnectionRow(const Service& service, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_description(PageChrome::text(service.description, 11.5, QFont::Normal, 0.52))
    , m_status(connectedStatus())
    , m_connect(makeConnectButton(service.name, clock))
    , m_disconnect(
          PageChrome::faceButton(new CapsuleLabel(QStringLiteral("Disconnect"),
                                                  {pixelFont(12, QFont::DemiBold), QMargins(14, 7, 14, 7),
                                                   PanelColors::adaptiveTextColor(0.75), PanelColors::white(0.08)}),
                                 QStringLiteral("Disconnect %1").arg(service.name)))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(12);
    row->addWidget(tile(service.symbol, accentBlue(), &m_symbol));
    // "Connecting…" is wider than "Connect": the description makes room by wrapping rather than
    // pushing the row past the page's edge.
    m_description->setWordWrap(true);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(PageChrome::text(service.name, 13.5, QFont::DemiBold, 1.0));
    text->addWidget(m_description);
    text->addWidget(m_status);
    // The stretch gives the text column all the width that the tile and the visible button leave,
    // so the buttons line up at the right edge.
    row->addLayout(text, 1);
    row->addSpacing(8);
    row->addWidget(m_connect);
    row->addWidget(m_disconnect);

    connect(m_connect, &QAbstractButton::clicked, this, &ConnectionRow::connectClicked);
    connect(m_disconnect, &QAbstractButton::clicked, this, &ConnectionRow::disconnectClicked);
    // Comes last because showState touches nearly every widget made above. Until it runs, the
    // status and both buttons would count as visible together; the owner replaces this starting
    // state with the real one.
    showState(State::notConnected, true);
}

// Puts both faces into a single button, so going from "Connect" to "Connecting…" swaps its content
// while the button and its click connection stay the same. A hidden widget takes no room in the
// layout, so the button is as wide as the face that shows.
PlainButton* ConnectionRow::makeConnectButton(const QString& name, Clock& clock)
{
    m_connectFace = connectFace(QStringLiteral("Connect"));
    m_connectingFace = connectFace(QStringLiteral("Connecting…"), new PanelSpinner(10, Qt::white, clock));
    auto* faces = new QWidget;
    faces->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(faces);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_connectFace);
    layout->addWidget(m_connectingFace);
    return PageChrome::faceButton(faces, QStringLiteral("Connect %1").arg(name));
}

// Sets every widget afresh from the arguments, so it can be called in any order of states and
// repeated with the same one. The description and the status share the place under the name, and
// the two buttons the place at the right; one of each pair shows at a time.
void ConnectionRow::showState(State state, bool canConnect)
{
    m_state = state;
    const bool connected = state == State::connected;
    const bool connecting = state == State::connecting;
    PageChrome::setForeground(m_symbol, connected ? green() : accentBlue());
    m_description->setHidden(connected);
    m_status->setVisible(connected);
    m_disconnect->setVisible(connected);
    m_connect->setHidden(connected);
    m_connectFace->setHidden(connecting);
    m_connectingFace->setVisible(connecting);
    // While connecting, the button stays visible but disabled, so a second click sends nothing,
    // even with canConnect true: true && !true is false. canConnect has no effect on Disconnect.
    m_connect->setEnabled(canConnect && !connecting);
}

} // namespace kolvi
