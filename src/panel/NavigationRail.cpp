#include "panel/NavigationRail.h"

#include "companion/CompanionIntegrations.h"
#include "panel/PanelCompanionState.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/YorbRailDestinationButton.h"
#include "panel/shell/PanelColors.h"
#include "tools/YorbIntegrationsManager.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kolvi {

namespace {

constexpr int plateWidth = 200;
constexpr qreal plateRadius = 12;
constexpr qreal rimWidth = 1.25;

QLabel* sectionHeader(const QString& text)
{
    QLabel* header = PageChrome::text(text, 9, QFont::DemiBold, 0.52);
    QFont font = header->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    header->setFont(font);
    header->setContentsMargins(8, 0, 0, 5);
    return header;
}

} // namespace

NavigationRail::NavigationRail(const PanelContext& context, std::function<void(PanelPageId)> showPage, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_showPage(std::move(showPage))
    , m_plate(new QWidget(this))
    , m_rowsLayout(new QVBoxLayout(m_plate))
{
    setObjectName(QStringLiteral("navigationRail"));
    setAccessibleName(QStringLiteral("Navigation"));
    setFixedWidth(columnWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 14, 10);
    outer->setSpacing(0);
    m_plate->setFixedWidth(plateWidth);
    m_rowsLayout->setContentsMargins(10, 14, 10, 14);
    m_rowsLayout->setSpacing(0);
    outer->addWidget(m_plate);
    connect(&m_context.companion, &PanelCompanionState::isTranscribingMeetingChanged, this, &NavigationRail::rebuild);
    connect(&m_context.companion, &PanelCompanionState::meetingTranscriptionAvailableChanged, this,
            &NavigationRail::rebuild);
    connect(&m_context.integrations, &CompanionIntegrations::changed, this, &NavigationRail::rebuild);
    rebuild();
}

QList<NavigationRail::Destination> NavigationRail::kolviSection() const
{
    QList<Destination> destinations{
        {QStringLiteral("Home"), QStringLiteral("house"), PanelPageId::home, {}},
        // The introduction brings up its page itself, once it has started.
        {QStringLiteral("What can Kolvi do?"), QStringLiteral("sparkles"), PanelPageId::capabilities,
         [&companion = m_context.companion] { companion.startCapabilitiesIntro(); }},
        {QStringLiteral("Agents"), QStringLiteral("square.grid.2x2.fill"), PanelPageId::agents, {}},
        {QStringLiteral("Memory"), QStringLiteral("brain"), PanelPageId::memory, {}},
    };
    if (m_context.companion.meetingTranscriptionAvailable()) {
        const bool transcribing = m_context.companion.isTranscribingMeeting();
        destinations.append({transcribing ? QStringLiteral("Transcribing…") : QStringLiteral("Meetings"),
                             transcribing ? QStringLiteral("record.circle") : QStringLiteral("waveform"),
                             PanelPageId::meetings,
                             {}});
    }
    return destinations;
}

QList<NavigationRail::Destination> NavigationRail::accountSection() const
{
    const YorbIntegrationsManager* manager = m_context.integrations.manager();
    return {
        {connectionsTitle(manager ? manager->connectedProviders() : QSet<QString>()),
         QStringLiteral("puzzlepiece.extension.fill"),
         PanelPageId::connections,
         {}},
        {QStringLiteral("Settings"), QStringLiteral("gearshape"), PanelPageId::settings, {}},
    };
}

QString NavigationRail::connectionsTitle(const QSet<QString>& connectedProviders)
{
    return connectedProviders.contains(QStringLiteral("google")) ? QStringLiteral("Connected apps")
                                                                 : QStringLiteral("Connect apps");
}

void NavigationRail::rebuild()
{
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_rows.clear();
    m_rowPages.clear();
    addSection(QStringLiteral("KOLVI"), kolviSection());
    m_rowsLayout->addSpacing(16);
    addSection(QStringLiteral("ACCOUNT"), accountSection());
    m_rowsLayout->addStretch(1);
}

void NavigationRail::addSection(const QString& heading, const QList<Destination>& destinations)
{
    m_rowsLayout->addWidget(sectionHeader(heading));
    for (const Destination& destination : destinations) {
        auto* row =
            new YorbRailDestinationButton(destination.title, destination.symbol, destination.page == m_currentPage,
                                          [this, destination] { select(destination); });
        row->setAccessibleName(destination.title);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
        m_rowPages.append(destination.page);
    }
}

void NavigationRail::select(const Destination& destination)
{
    if (destination.ownAction)
        destination.ownAction();
    else
        m_showPage(destination.page);
}

void NavigationRail::setCurrentPage(PanelPageId page)
{
    m_currentPage = page;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setSelected(m_rowPages[i] == page);
}

YorbRailDestinationButton* NavigationRail::row(const QString& title) const
{
    for (YorbRailDestinationButton* row : m_rows) {
        if (row->title() == title)
            return row;
    }
    return nullptr;
}

void NavigationRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(m_plate->geometry());
    QPainterPath shape;
    shape.addRoundedRect(plate, plateRadius, plateRadius);
    painter.fillPath(shape, PanelColors::railShadeGradient(plate));
    painter.fillPath(shape, PanelColors::railTintGradient(plate));
    // The rim lies inside the plate's outline.
    const qreal inset = rimWidth / 2;
    QPainterPath rim;
    rim.addRoundedRect(plate.adjusted(inset, inset, -inset, -inset), plateRadius - inset, plateRadius - inset);
    painter.strokePath(rim, QPen(PanelColors::railRimStroke(), rimWidth));
}

} // namespace kolvi
