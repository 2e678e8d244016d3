/*
 * Shows the connection state held by the integrations and turns clicks into operations on them.
 * The rows are built once, and from then on each changed signal sends control through showState,
 * which recomputes the spinner, the error line and the rows from what the integrations report. A
 * click goes the other way, as a detached coroutine whose result the page never reads: the outcome
 * comes back through the same signal. The provider key ties a table entry, its row and the
 * integrations' state together.
 */
#include "panel/pages/connections/PanelConnectionsContent.h"

#include "companion/services/CompanionIntegrations.h"
#include "glass/PanelColors.h"
#include "panel/PanelContext.h"
#include "panel/kit/CapsuleLabel.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageErrorLine.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/kit/PanelSpinner.h"
#include "panel/pages/connections/ConnectionRow.h"
#include "platform/DetachedTask.h"
#include "ui/PixelFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

constexpr int pageHeight = 540;

// The provider key is compared with connectedProviders and connectingProvider, so it has to be
// spelled exactly as they report it. It is read as Latin-1.
struct Connectable {
    const char* provider;
    const char* startPath;
    ConnectionRow::Service service;
};

// The order here is the order on the page. Both the rows and startPath read this table, so an
// entry added here gets its row and its route together.
const Connectable connectable[] = {
    {"google",
     "/oauth/google/start",
     {QStringLiteral("Google Calendar"), QStringLiteral("calendar"),
      QStringLiteral("Read your schedule and create events")}},
    {"github",
     "/oauth/github/start",
     {QStringLiteral("GitHub"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
      QStringLiteral("Issues and pull requests")}},
};

// These entries carry no provider key, so nothing leads from their rows to the integrations.
const ConnectionRow::Service comingSoon[] = {
    {QStringLiteral("Gmail"), QStringLiteral("envelope.fill"), QStringLiteral("Read and draft email")},
    {QStringLiteral("Slack"), QStringLiteral("message.fill"), QStringLiteral("Send and read messages")},
    {QStringLiteral("Notion"), QStringLiteral("doc.text.fill"), QStringLiteral("Search and create pages")},
};

// A service still to come, faded: every ink of the row at the faintest the panel reads in (fading
// the whole row further would leave its description unreadable). It reacts to nothing.
QWidget* comingSoonRow(const ConnectionRow::Service& service)
{
    constexpr qreal ink = PanelColors::faintestInk;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("comingSoonRow"));
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(12);
    layout->addWidget(ConnectionRow::tile(service.symbol, PanelColors::adaptiveTextColor(ink)));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(PageChrome::text(service.name, 13.5, QFont::DemiBold, ink));
    text->addWidget(PageChrome::text(service.description, 11.5, QFont::Normal, ink));
    // The stretch gives the texts the spare width, which keeps the "Soon" capsule at the right
    // edge.
    layout->addLayout(text, 1);
    layout->addSpacing(8);
    layout->addWidget(new CapsuleLabel(QStringLiteral("Soon"),
                                       {pixelFont(10.5, QFont::DemiBold), QMargins(9, 4, 9, 4),
                                        PanelColors::adaptiveTextColor(ink), PanelColors::white(0.06)}));
    return row;
}

// Builds a new line on each call, because a widget can sit in only one place of a layout.
QWidget* separator()
{
    auto* line = new PanelCard(0, 0.06, 0);
    line->setFixedHeight(1);
    return line;
}

// Runs an operation of the connections to its end; the page does not wait for it and may go first.
void start(QCoro::Task<> operation, QObject* page)
{
    // A QCoro task can be moved but not copied, hence the move.
    runDetached(std::move(operation), page);
}

} // namespace

// The comparison is case-sensitive: "github" gives "/oauth/github/start", while "GitHub" gives
// nothing.
std::optional<QString> PanelConnectionsContent::startPath(const QString& provider)
{
    for (const Connectable& service : connectable) {
        if (provider == QLatin1String(service.provider))
            return QString::fromLatin1(service.startPath);
    }
    return std::nullopt;
}

// Members are initialised in the order the class declares them, so m_clock has to stay declared
// before m_refreshing, which takes it. The spinner and the error line start without a parent and
// get one when they are placed on the page.
PanelConnectionsContent::PanelConnectionsContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_integrations(context.integrations)
    , m_clock(context.clock)
    , m_refreshing(new PanelSpinner(10, PanelColors::adaptiveTextColor(0.75), m_clock))
    , m_error(new PageErrorLine)
{
    auto* header = new PanelPageHeader(QStringLiteral("Connections"), m_clock, {});
    header->addTrailing(m_refreshing);
    QVBoxLayout* column = PageOpening::open(
        this, context, header,
        {.height = pageHeight, .subtitle = QStringLiteral("Connect your apps so Kolvi can do more for you.")});
    column->addWidget(m_error);

    // makeRows also fills m_rows, so it has to run before the first showState, which walks that
    // list.
    column->addWidget(new PanelScrollArea(makeRows()), 1);

    // Connected before the refresh starts, so that a change announced right at its beginning
    // already reaches the page. The direct showState call covers what was known before the page
    // existed.
    connect(&m_integrations, &CompanionIntegrations::changed, this, &PanelConnectionsContent::showState);
    showState();
    start(m_integrations.refresh(), this);
}

// Appends to m_rows without clearing it, so it is meant to run once per page.
QWidget* PanelConnectionsContent::makeRows()
{
    auto* rows = new QWidget;
    rows->setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(16, 0, 16, 14);
    stack->setSpacing(0);
    for (const Connectable& service : connectable) {
        auto* row = new ConnectionRow(service.service, m_clock);
        // The lambdas below keep their own copy of this string, as they run long after the loop is
        // over.
        const QString provider = QString::fromLatin1(service.provider);
        row->setObjectName(provider);
        connect(row, &ConnectionRow::connectClicked, this, [this, provider] { connectProvider(provider); });
        connect(row, &ConnectionRow::disconnectClicked, this, [this, provider] { disconnectProvider(provider); });
        // m_rows is still empty only at the first row, so lines fall between rows and none above
        // the first. Two connectable rows and three coming ones make four lines.
        if (!m_rows.isEmpty())
            stack->addWidget(separator());
        stack->addWidget(row);
        m_rows.append({provider, row});
    }
    for (const ConnectionRow::Service& service : comingSoon) {
        stack->addWidget(separator());
        stack->addWidget(comingSoonRow(service));
    }
    // Takes up the height left over, so that the rows stay together at the top.
    stack->addStretch(1);
    return rows;
}

// A provider without a start path is dropped here, before any operation starts.
void PanelConnectionsContent::connectProvider(const QString& provider)
{
    if (const std::optional<QString> path = startPath(provider))
        start(m_integrations.connectProvider(provider, *path), this);
}

// Unlike connecting, this needs no route, so the provider is passed on without a look at the
// table.
void PanelConnectionsContent::disconnectProvider(const QString& provider)
{
    start(m_integrations.disconnectProvider(provider), this);
}

// Rebuilds the whole picture rather than applying a difference, so it can be called at any time
// and any number of times.
void PanelConnectionsContent::showState()
{
    m_refreshing->setVisible(m_integrations.isRefreshing());
    m_error->setMessage(m_integrations.errorMessage());
    const QSet<QString> connected = m_integrations.connectedProviders();
    const std::optional<QString> connecting = m_integrations.connectingProvider();
    for (const Row& row : m_rows) {
        // Connected wins over connecting, and an empty connecting value equals no provider. With
        // "google" connected and "github" connecting, the first row shows connected, the second
        // connecting, and both are told that Connect takes no clicks.
        const ConnectionRow::State state = connected.contains(row.provider) ? ConnectionRow::State::connected
            : connecting == row.provider                                    ? ConnectionRow::State::connecting
                                                                            : ConnectionRow::State::notConnected;
        row.view->showState(state, !connecting.has_value());
    }
}

} // namespace kolvi
