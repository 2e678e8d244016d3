/*
 * Builds the settings page in one pass: small helpers make the clickable rows and the shortcuts
 * card, and the constructor stacks them with the switch rows, the key card and the account in a
 * column that scrolls under the header. A click on a row runs a callback or companion call taken
 * from the page's context, so the work itself happens outside the page. Widgets are made without a
 * parent and get one when their layout is installed or joined. The column is filled before it goes
 * into the scroll area, and the key rows are refreshed last.
 */
#include "panel/pages/settings/PanelSettingsContent.h"

#include "core/Settings.h"
#include "overlay/headsup/KeyboardShortcutHint.h"
#include "panel/FeedbackMail.h"
#include "panel/PanelCompanionState.h"
#include "panel/PanelContext.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelHoverEffect.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/pages/settings/AccountSection.h"
#include "panel/pages/settings/OwnKeysSection.h"
#include "panel/pages/settings/SettingsSwitchRow.h"
#include "platform/AppConfig.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kolvi {

namespace {

// Filled by position, so the order of the fields matters: the contact row passes all seven values,
// and swapping two numbers or two flags would still compile but change its look.
struct NavigationRow {
    QString symbol;
    QString title;
    QString subtitle;
    // A one-line subtitle is cut at the end; a longer one wraps.
    bool oneLineSubtitle = true;
    qreal chevronSize = 9;
    qreal chevronOpacity = 0.52;
    bool hoverLift = true;
};

// Lays a card out inside a button, so the whole row is the click target. An empty action gives a
// disabled row without chevron, hover lift or click handler.
PlainButton* navigationRow(const NavigationRow& spec, std::function<void()> action, Clock& clock)
{
    auto* button = new PlainButton;
    button->setAccessibleName(spec.title);
    auto* card = new PanelCard(12, 0.06, 0.06);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(11);
    auto* icon = new InkSymbol(spec.symbol, 14);
    icon->setFixedWidth(22);
    PageChrome::setInk(icon, 0.75);
    row->addWidget(icon);
    // The labels added here have no parent yet; they get one when this layout joins the row below,
    // and the card then carries them into the button.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(PageChrome::text(spec.title, 13, QFont::DemiBold, 1));
    if (spec.oneLineSubtitle) {
        auto* subtitle = new ElidedLabel;
        subtitle->setFont(pixelFont(11));
        PageChrome::setInk(subtitle, 0.52);
        subtitle->setFullText(spec.subtitle);
        texts->addWidget(subtitle);
    } else {
        QLabel* subtitle = PageChrome::text(spec.subtitle, 11, QFont::Normal, 0.52);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    // The chevron promises somewhere to go: a row with nothing to do has none.
    if (action) {
        auto* chevron = new InkSymbol(QStringLiteral("chevron.right"), spec.chevronSize);
        PageChrome::setInk(chevron, spec.chevronOpacity);
        row->addWidget(chevron);
    }
    auto* face = new QHBoxLayout(button);
    face->setContentsMargins(0, 0, 0, 0);
    face->addWidget(card);
    // Comes after the card is in the button's layout, when the labels are already descendants of
    // the button.
    button->adoptLabelWidgets();
    // Returning here keeps an empty function out of the click handler, where calling it would
    // throw std::bad_function_call.
    if (!action) {
        button->setEnabled(false);
        button->setCursor(Qt::ArrowCursor);
        return button;
    }
    if (spec.hoverLift)
        PanelHoverEffect::attach(button, 12, 1.01, clock);
    // The function is moved into the connection, so every test of action has to come before this
    // line. The button is also the context object, which ends the connection together with it.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

// The chord on a faint plate, in the fixed-width face.
QLabel* chordBadge(const QString& chord)
{
    QLabel* badge = PageChrome::text(chord, 12, QFont::DemiBold, 1);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setWeight(QFont::DemiBold);
    badge->setFont(mono);
    badge->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 0.07); border-radius: 6px; padding: 3px 6px;"));
    return badge;
}

// Takes over a badge whose width the caller has already fixed, so the texts of all rows start at
// the same x. Top alignment keeps the chord beside the title when the detail wraps.
QWidget* shortcutRow(QLabel* badge, const KeyboardShortcutHint& hint)
{
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(11);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(PageChrome::text(hint.title, 12.5, QFont::DemiBold, 1));
    QLabel* detail = PageChrome::text(hint.detail, 11, QFont::Normal, 0.52);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    return row;
}

QWidget* hairline()
{
    // The fixed height turns the card into a line; its width comes from the layout it is put in.
    auto* line = new PanelCard(0, 0.07, 0);
    line->setFixedHeight(1);
    return line;
}

// Works in two passes, because no row can be laid out before the widest chord is known: the first
// makes and measures the badges, the second gives them one width and builds the rows.
QWidget* shortcutsSectionOf()
{
    auto* section = new QWidget;
    section->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* label = PageChrome::text(QStringLiteral("SHORTCUTS"), 9, QFont::DemiBold, 0.52);
    // QLabel hands out its font as const, so the spacing is set on a copy that goes back with
    // setFont().
    QFont tracked = label->font();
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    label->setFont(tracked);
    label->setContentsMargins(2, 0, 0, 0);
    column->addWidget(label);
    auto* card = new PanelCard(12, 0.06, 0.06);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(2);
    const QList<KeyboardShortcutHint>& hints = keyboardShortcutHints();
    QList<QLabel*> badges;
    for (const KeyboardShortcutHint& hint : hints)
        badges.append(chordBadge(hint.chord));
    // All as wide as the widest, measured as drawn (its face and padding), so no chord is cut.
    int width = 52;
    for (QLabel* badge : std::as_const(badges)) {
        // The style sheet's padding counts only once the badge has taken it on.
        badge->ensurePolished();
        // Badges 48, 71 and 60 wide take the width from 52 to 52, 71 and 71; if none is wider than
        // 52, it stays 52.
        width = std::max(width, badge->sizeHint().width());
    }
    // A badge and its hint share an index, since the first loop appended one badge per hint in the
    // same order.
    for (qsizetype index = 0; index < hints.size(); ++index) {
        // Lines go between rows and not above the first: four hints get three lines.
        if (index > 0)
            rows->addWidget(hairline());
        badges[index]->setFixedWidth(width);
        rows->addWidget(shortcutRow(badges[index], hints[index]));
    }
    column->addWidget(card);
    return section;
}

// The address the contact row writes to, when this build has one a mail can go to.
std::optional<QString> supportAddress()
{
    // An unset address and one that gives no mail link both end as nullopt, so the contact row has
    // a single case for having nowhere to write.
    std::optional<QString> address = AppConfig::value(AppConfig::SupportEmail);
    if (!address || !FeedbackMail::mailLink(*address, PanelSettingsContent::feedbackSubject, QString()))
        return std::nullopt;
    return address;
}

} // namespace

// Used both to test the address and to open the mail, so the test covers the subject that is
// really passed on.
const QString PanelSettingsContent::feedbackSubject = QStringLiteral("Kolvi — feedback");

// The context is not kept: the click handlers copy the callbacks they need, while the companion is
// held by reference and so has to outlive the page.
PanelSettingsContent::PanelSettingsContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_header(new PanelPageHeader(QStringLiteral("Settings"), context.clock, {.bottom = 10}))
{
    QVBoxLayout* page = PageOpening::open(this, context, m_header, {.height = pageHeight});

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 14);
    column->setSpacing(10);

    m_skillsRow = navigationRow(
        {QStringLiteral("wand.and.stars"), QStringLiteral("Skills"),
         QStringLiteral("Reusable instructions that shape Kolvi and its agents")},
        [showPage = context.showPage] { showPage(PanelPageId::skills); }, context.clock);
    m_capabilitiesRow = navigationRow(
        {QStringLiteral("sparkles.rectangle.stack"), QStringLiteral("What can Kolvi do?"),
         QStringLiteral("Kolvi shows and talks you through what it can do")},
        [&companion = context.companion] { companion.startCapabilitiesIntro(); }, context.clock);
    // The subtitle below picks its chord by position: the list needs at least four hints, and the
    // fourth must stay the one for typing.
    const QList<KeyboardShortcutHint>& hints = keyboardShortcutHints();
    m_typedReplyRow = new SettingsSwitchRow(
        {Settings::typedReplyInText, QStringLiteral("text.bubble"), QColor::fromRgbF(0.38f, 0.65f, 1.0f),
         QStringLiteral("Reply in text when I type"),
         QStringLiteral("Type with %1 and Kolvi writes back instead of speaking").arg(hints[3].chord)},
        context.settings);
    m_roastModeRow = new SettingsSwitchRow(
        {Settings::roastMode, QStringLiteral("flame.fill"), QColor::fromRgbF(1.0f, 0.45f, 0.28f),
         QStringLiteral("Roast mode"), QStringLiteral("Dark, mean and genuinely funny. Still answers the question")},
        context.settings);
    // The empty colour leaves the icon in the ink when on, and setShowsInTaskbar runs after the
    // user's choice has been stored.
    m_taskbarRow = new SettingsSwitchRow(
        {Settings::dockIcon, QStringLiteral("menubar.dock.rectangle"), QColor(), QStringLiteral("Show in the taskbar"),
         QStringLiteral("Keeps the tray icon too. The panel gets a taskbar entry of its own while it is open")},
        context.settings, context.setShowsInTaskbar);
    m_shortcutsSection = shortcutsSectionOf();
    // Looked up once, so the row's text and whether it can be clicked stay fixed for the life of
    // the page.
    const std::optional<QString> address = supportAddress();
    // After the texts come a wrapping subtitle, a chevron of size 10 at opacity 0.52 * 0.6 =
    // 0.312, and no hover lift.
    m_contactRow = navigationRow(
        {QStringLiteral("envelope.fill"), QStringLiteral("Contact & report a bug"),
         address ? QStringLiteral("Goes straight to %1 — I read every message").arg(*address)
                 : QStringLiteral("No support address is set up in this copy of Kolvi"),
         false, 10, 0.52 * 0.6, false},
        // Nothing to write to: the row says so and offers no click that would do nothing.
        address ? std::function<void()>([open = context.openFeedbackMail] { open(feedbackSubject); }) : nullptr,
        context.clock);

    m_ownKeys = new OwnKeysSection(context.userAPIKeys);
    auto* ownKeysCard = new PanelCard(14, 0.05, 0.07);
    auto* ownKeysLayout = new QVBoxLayout(ownKeysCard);
    ownKeysLayout->setContentsMargins(14, 14, 14, 14);
    ownKeysLayout->addWidget(m_ownKeys);
    m_account = new AccountSection(context.authManager, context.clock);

    // The order of the page from top to bottom. The key section appears as its card, which already
    // holds it. Adding a block to the column also gives it its parent, so a widget missing here
    // would stay unowned and unseen.
    const QList<QWidget*> blocks{m_skillsRow,        m_capabilitiesRow, m_typedReplyRow, m_roastModeRow, m_taskbarRow,
                                 m_shortcutsSection, m_contactRow,      ownKeysCard,     m_account};
    for (QWidget* block : blocks)
        column->addWidget(block);
    // Takes the spare height when the blocks are shorter than the view, so they stay together at
    // the top.
    column->addStretch(1);

    auto* scroll = new PanelScrollArea(content);
    // What the account section says below its buttons is read where it appears.
    scroll->keepInViewWhenShown(m_account->warningLine());
    scroll->keepInViewWhenShown(m_account->errorLine());
    page->addWidget(scroll, 1);

    // Asked for once, when the page is complete; this class does not ask again later.
    m_ownKeys->refreshKeyFlags();
}

} // namespace kolvi
