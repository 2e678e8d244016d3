/*
 * Shows the loader's state as one of five contents beside today's date tile. fetch() starts a
 * load, the loader's signals lead back to render(), and render() asks decideContent() what to
 * show, then sets the texts and visibility to match. The result is kept in m_content, which the
 * text accessors consult, so render() has to run after each change in the loader for them to agree
 * with it.
 */
#include "panel/widgets/YorbUpcomingEventsCard.h"

#include "glass/PanelAppearance.h"
#include "glass/PanelColors.h"
#include "panel/widgets/UpcomingDateTile.h"
#include "panel/widgets/UpcomingEventTexts.h"
#include "platform/DetachedTask.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"
#include "ui/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

void style(QLabel* label, qreal pixelSize, QFont::Weight weight, qreal opacity)
{
    label->setFont(pixelFont(pixelSize, weight));
    // Plain text keeps QLabel from reading markup in a text, such as an event's summary, as
    // formatting.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    // Inside a button (the connect link) a label writes in the button's ink, the toolkit's dark default.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, PanelColors::white(opacity));
    label->setPalette(palette);
}

// Returns the concrete type, so that an ElidedLabel keeps its setFullText for the caller. Label
// needs a constructor taking the parent and must convert to QLabel.
template <typename Label> Label* makeLabel(qreal pixelSize, QFont::Weight weight, qreal opacity, QWidget* parent)
{
    auto* label = new Label(parent);
    style(label, pixelSize, weight, opacity);
    return label;
}

} // namespace

// The loader is made once, here, and owned by the card. The clock is held by reference and read at
// each render, so it must outlive the card.
YorbUpcomingEventsCard::YorbUpcomingEventsCard(const LoaderMaker& loader, std::function<void()> onOpenConnections,
                                               int maximumVisibleEvents, PanelAppearance& appearance,
                                               std::function<void()> postPanelResize, Clock& clock, QTimeZone zone,
                                               QWidget* parent)
    : QWidget(parent)
    , m_loader(loader())
    , m_onOpenConnections(std::move(onOpenConnections))
    , m_postPanelResize(std::move(postPanelResize))
    , m_maximumVisibleEvents(maximumVisibleEvents)
    , m_clock(clock)
    , m_zone(zone)
    , m_dateTile(new UpcomingDateTile(this))
    , m_connectLink(new PlainButton(this))
    , m_status(makeLabel<QLabel>(12.5, QFont::Normal, PanelColors::faintestInk, this))
    , m_title(makeLabel<ElidedLabel>(13, QFont::DemiBold, 0.92, this))
    , m_subtitle(makeLabel<ElidedLabel>(11.5, QFont::Normal, PanelColors::faintestInk, this))
{
    auto* linkRow = new QHBoxLayout(m_connectLink);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(5);
    QLabel* linkText = makeLabel<QLabel>(12.5, QFont::Medium, 0.9, m_connectLink);
    linkText->setText(tr("Connect Google Calendar"));
    linkRow->addWidget(linkText, 0, Qt::AlignVCenter);
    linkRow->addWidget(new SymbolView(QStringLiteral("chevron.right"), 9, PanelColors::white(0.35), m_connectLink), 0,
                       Qt::AlignVCenter);
    m_connectLink->adoptLabelWidgets();
    connect(m_connectLink, &PlainButton::clicked, this, [this] {
        if (m_onOpenConnections)
            m_onOpenConnections();
    });

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_connectLink, 0, Qt::AlignLeft);
    column->addWidget(m_status);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    row->addWidget(m_dateTile, 0, Qt::AlignVCenter);
    // The stretch gives the text column all the width that the fixed-size tile leaves.
    row->addLayout(column, 1);

    connect(m_loader.get(), &YorbUpcomingEventsLoader::eventsChanged, this, &YorbUpcomingEventsCard::render);
    // A new state can swap the two-line event for a single status line or the link, which changes
    // the height. Rendering comes first so that the panel is asked to fit the new content, not the
    // old.
    connect(m_loader.get(), &YorbUpcomingEventsLoader::stateChanged, this, [this] {
        render();
        m_postPanelResize();
    });
    connect(&appearance, &PanelAppearance::animatingIn, this, &YorbUpcomingEventsCard::fetch);
    // Gives the card its date and a content before any signal arrives.
    render();
}

YorbUpcomingEventsCard::~YorbUpcomingEventsCard() = default;

// Each showing renders again, so the date tile and words such as "Tomorrow" follow the clock even
// without a new load. Only the first showing fetches; later loads come from the panel's
// animatingIn signal.
void YorbUpcomingEventsCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    render();
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    fetch();
}

void YorbUpcomingEventsCard::fetch()
{
    // Asks for several events although only the first is shown; the others supply the "+N more"
    // count.
    runDetached(m_loader->fetchUpcomingEvents(fetchedEvents), this);
}

// The order of the checks sets the precedence. A missing connection or a failure hides events the
// loader still holds, whereas events it holds during a reload stay on show in place of the loading
// line. A maximum of 0 or less never shows an event, so a finished load then reads as nothing
// coming up.
YorbUpcomingEventsCard::Content YorbUpcomingEventsCard::decideContent() const
{
    const YorbUpcomingLoadState state = m_loader->state();
    if (state == YorbUpcomingLoadState::notConnected)
        return Content::connectLink;
    if (state == YorbUpcomingLoadState::failed)
        return Content::failed;
    if (m_maximumVisibleEvents > 0 && !m_loader->events().isEmpty())
        return Content::event;
    return state == YorbUpcomingLoadState::loaded ? Content::nothingComingUp : Content::loading;
}

void YorbUpcomingEventsCard::render()
{
    // Built anew for each render because it fixes today's date when constructed.
    const UpcomingEventTexts texts(m_clock.now(), m_zone);
    m_dateTile->setDate(texts.monthText(), texts.dayText());

    m_content = decideContent();
    // The link, the status line and the title with its subtitle exclude one another, so the column
    // shows just one of the three.
    m_connectLink->setVisible(m_content == Content::connectLink);
    const bool showsEvent = m_content == Content::event;
    m_title->setVisible(showsEvent);
    m_subtitle->setVisible(showsEvent);
    m_status->setVisible(!showsEvent && m_content != Content::connectLink);
    switch (m_content) {
    case Content::connectLink:
        break;
    case Content::failed:
        m_status->setText(tr("Couldn't load your calendar"));
        break;
    case Content::nothingComingUp:
        m_status->setText(tr("Nothing coming up"));
        break;
    case Content::loading:
        m_status->setText(tr("Loading your schedule…"));
        break;
    case Content::event: {
        // first() needs a non-empty list, which decideContent() has checked before choosing this
        // content.
        const YorbUpcomingEvent& event = m_loader->events().first();
        m_title->setFullText(event.summary);
        m_subtitle->setFullText(texts.eventSubtitle(event, m_loader->events().size()));
        break;
    }
    }
}

// The label keeps its last text while hidden, so m_content decides whether that text counts.
// fullText() gives the whole summary rather than a shortened one.
QString YorbUpcomingEventsCard::title() const
{
    return m_content == Content::event ? m_title->fullText() : QString();
}

QString YorbUpcomingEventsCard::subtitle() const
{
    return m_content == Content::event ? m_subtitle->fullText() : QString();
}

// The status label also keeps an old message while an event or the link is showing, hence the
// check before reading it.
QString YorbUpcomingEventsCard::statusText() const
{
    const bool showsStatus = m_content != Content::event && m_content != Content::connectLink;
    return showsStatus ? m_status->text() : QString();
}

} // namespace kolvi
