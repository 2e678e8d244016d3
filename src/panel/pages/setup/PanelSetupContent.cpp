/*
 * Shows the setup page and replaces its whole body whenever something it depends on changes:
 * permissions, a running screen content request, the signed-in user, the onboarding flag or the
 * hint. The constructor connects those sources and then calls rebuild(), which reads the current
 * state, picks the message and adds the checklist, the start button and the account only where
 * they apply. Buttons hand their work to the home state, the permission actions or the page's
 * context, and results come back as signals that cause the next rebuild. The status dot is the
 * exception: it is recoloured in place. The hint text is kept in the page, so it survives a
 * rebuild.
 */
#include "panel/pages/setup/PanelSetupContent.h"

#include "core/AuthManager.h"
#include "core/Settings.h"
#include "glass/ColorAlpha.h"
#include "glass/PanelColors.h"
#include "panel/PanelHomeState.h"
#include "panel/kit/ColorPlate.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelDivider.h"
#include "panel/pages/home/AccountRow.h"
#include "panel/pages/home/StatusDot.h"
#include "panel/pages/setup/PermissionRow.h"
#include "panel/pages/setup/SetupPermissionActions.h"
#include "platform/DetachedTask.h"
#include "ui/PlainButton.h"
#include "ui/YorbPalette.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// These titles are also keys: grantButtonFor() builds the object name from them, grantButton()
// searches by that name and row() compares them. A reworded title changes what callers have to
// pass.
const QString microphoneTitle = QStringLiteral("Microphone");
const QString accessibilityTitle = QStringLiteral("Accessibility");
const QString screenRecordingTitle = QStringLiteral("Screen Recording");
const QString screenContentTitle = QStringLiteral("Screen Content");

// Replaces the WindowText role alone, on a copy of the palette, so the widget's other colours stay
// as they were.
void setForeground(QWidget* view, const QColor& color)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    view->setPalette(palette);
}

// A button whose face is label on a plate.
PlainButton* plateButton(QWidget* label, const QString& name, ColorPlate* plate, QMargins padding)
{
    // Nests label, plate and button through two layouts, so the button ends up owning both. The
    // plate must come without a layout, as it gets its own here.
    auto* button = new PlainButton;
    button->setAccessibleName(name);
    auto* inner = new QHBoxLayout(plate);
    inner->setContentsMargins(padding);
    inner->addWidget(label, 0, Qt::AlignCenter);
    auto* outer = new QHBoxLayout(button);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plate);
    // Comes last, when the label is already a descendant of the button.
    button->adoptLabelWidgets();
    return button;
}

// The white replaces the ink that PageChrome::text() has set, so the order of the two calls
// matters. Its uses stand on royal blue plates.
QLabel* whiteText(const QString& text, qreal pixelSize)
{
    QLabel* label = PageChrome::text(text, pixelSize, QFont::DemiBold, 1.0);
    setForeground(label, Qt::white);
    return label;
}

// Takes over content and puts the margins around it, which lets pieces with different insets share
// a body column that has neither margins nor spacing.
QWidget* padded(QWidget* content, QMargins margins)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(content);
    return holder;
}

QLabel* wrapped(const QString& text, qreal pixelSize, QFont::Weight weight, qreal opacity)
{
    QLabel* label = PageChrome::text(text, pixelSize, weight, opacity);
    label->setWordWrap(true);
    return label;
}

// A reassurance, so it draws in the ink with a lock: the red of the panel's errors would read as a warning.
QWidget* privacyLine()
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("privacyLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* lock = new InkSymbol(QStringLiteral("lock.fill"), 10);
    PageChrome::setInk(lock, 0.75);
    // Top alignment keeps the lock at the first line when the sentence wraps.
    row->addWidget(lock, 0, Qt::AlignTop);
    row->addWidget(wrapped(QStringLiteral("Screenshots are only captured when you use the hotkey — nothing runs "
                                          "silently in the background."),
                           11, QFont::Normal, 0.75),
                   1);
    return line;
}

// The state message for a user who has not finished onboarding and still lacks a permission.
QWidget* welcomeCopy()
{
    auto* copy = new QWidget;
    copy->setObjectName(QStringLiteral("welcomeCopy"));
    auto* column = new QVBoxLayout(copy);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(wrapped(QStringLiteral("Welcome to Kolvi."), 12, QFont::Bold, 0.75));
    column->addWidget(
        wrapped(QStringLiteral("An AI that sees your screen, remembers everything, and works across all your devices."),
                11, QFont::Normal, 0.52));
    column->addWidget(privacyLine());
    return copy;
}

QWidget* revokedNotice()
{
    // Plate and border share the amber at 0.12 and 0.25 opacity; the shield below takes it at full
    // strength.
    auto* notice = new ColorPlate(12, withAlpha(YorbPalette::amber(), 0.12), withAlpha(YorbPalette::amber(), 0.25));
    notice->setObjectName(QStringLiteral("revokedNotice"));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* shield = new InkSymbol(QStringLiteral("exclamationmark.shield.fill"), 15);
    setForeground(shield, YorbPalette::amber());
    row->addWidget(shield, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(PageChrome::text(QStringLiteral("Permissions needed"), 13, QFont::DemiBold, 1.0));
    texts->addWidget(wrapped(QStringLiteral("Some permissions were revoked. Grant them below to keep using Kolvi."), 11,
                             QFont::Normal, 0.52));
    row->addLayout(texts, 1);
    return notice;
}

} // namespace

// Permissions decide first: with all granted the answer is allSet, whether onboarding is done or
// not. With some missing, finished onboarding gives revoked, since they must have been granted
// before, and unfinished onboarding gives welcome.
PanelSetupContent::Message PanelSetupContent::messageFor(bool hasCompletedOnboarding, bool allPermissionsGranted)
{
    if (allPermissionsGranted)
        return Message::allSet;
    return hasCompletedOnboarding ? Message::revoked : Message::welcome;
}

// Opens the page without a header, as rebuild() puts a top bar of its own into the body.
PanelSetupContent::PanelSetupContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_context(context)
    , m_actions(context.permissionActions)
    , m_layout(PageOpening::open(this, context, nullptr))
{
    setObjectName(QStringLiteral("setupPage"));
    // Where the rail makes the panel taller than the page, the room left goes below the page, not
    // into gaps between its pieces.
    m_layout->addStretch(1);
    PanelHomeState& home = m_context.home;
    // The handlers ignore what the signals carry: rebuild() reads the state itself, so several
    // changes in a row still end in a body that fits the latest state.
    connect(&home, &PanelHomeState::permissionsChanged, this, &PanelSetupContent::rebuild);
    connect(&home, &PanelHomeState::isRequestingScreenContentChanged, this, &PanelSetupContent::rebuild);
    connect(&m_context.authManager, &AuthManager::currentUserChanged, this, &PanelSetupContent::rebuild);
    connect(&m_actions, &SetupPermissionActions::hint, this, &PanelSetupContent::showHint);
    m_context.settings.watch(Settings::hasCompletedOnboarding, this, [this](bool) { rebuild(); });
    // Reads m_statusDot at the time of the call, because a rebuild replaces the dot and a captured
    // pointer would go stale. Voice changes come often and alter one colour, so they do not
    // rebuild the body.
    const auto showStatus = [this] {
        m_statusDot->setColor(StatusDot::colorFor(m_context.home.isOverlayVisible(), m_context.home.voiceState()));
    };
    connect(&home, &PanelHomeState::voiceStateChanged, this, showStatus);
    connect(&home, &PanelHomeState::isOverlayVisibleChanged, this, showStatus);
    // The first body is built here, after the connections and with no earlier height to compare,
    // so it posts no resize.
    rebuild();
}

// Discards the old body and builds a new one from the current state. Pointers to widgets inside
// the body are valid only until the next call, so m_start, m_quit and m_statusDot are set anew
// here or in topBar().
void PanelSetupContent::rebuild()
{
    // Measured while the old body is still in the layout; -1 stands for no earlier body.
    const int heightBefore = m_body ? sizeHint().height() : -1;
    // A button of the old body may be the sender of what changed.
    PageChrome::discard(m_body);
    // The old button goes with the old body. Without this, a page that offers no start would keep
    // a pointer to it.
    m_start = nullptr;
    // Both values are read once and used throughout, so message, checklist and start button
    // describe the same moment.
    const bool onboarded = m_context.settings.value(Settings::hasCompletedOnboarding);
    const bool allGranted = m_context.home.allPermissionsGranted();
    // Has to be set before stateMessage(), which chooses its widget from m_message.
    m_message = messageFor(onboarded, allGranted);

    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(padded(topBar(), QMargins(16, 14, 16, 14)));
    column->addWidget(padded(new PanelDivider(Qt::Horizontal, PanelDivider::separatorOpacity), QMargins(16, 0, 16, 0)));
    column->addWidget(padded(stateMessage(), QMargins(16, 16, 16, 0)));
    // With everything granted the checklist is left out, and with it the hint at its end.
    if (!allGranted) {
        column->addSpacing(16);
        column->addWidget(padded(checklist(), QMargins(16, 0, 16, 0)));
    }
    if (offersStart(onboarded, allGranted)) {
        column->addSpacing(16);
        m_start = plateButton(whiteText(QStringLiteral("Start"), 14), QStringLiteral("Start"),
                              new ColorPlate(10, YorbPalette::royalBlue()), QMargins(0, 10, 0, 10));
        m_start->setObjectName(QStringLiteral("startButton"));
        m_start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The condition is tested again with fresh values on the click, because the state may have
        // moved on since the button was built.
        connect(m_start, &PlainButton::clicked, this, [this] {
            if (offersStart(m_context.settings.value(Settings::hasCompletedOnboarding),
                            m_context.home.allPermissionsGranted()))
                m_context.home.triggerOnboarding();
        });
        column->addWidget(padded(m_start, QMargins(16, 0, 16, 0)));
    }
    column->addSpacing(12);
    column->addWidget(padded(new PanelDivider(Qt::Horizontal, PanelDivider::separatorOpacity), QMargins(16, 0, 16, 0)));
    const QString email = m_context.authManager.currentUserEmail();
    // Without an email the account section is left out and the quit row follows the divider
    // directly.
    if (!email.isEmpty()) {
        auto* account = new QWidget;
        auto* section = new QVBoxLayout(account);
        section->setContentsMargins(16, 0, 16, 4);
        section->setSpacing(0);
        // The divider above the section already parts it from the rest: a second one would stack on it.
        section->addSpacing(8);
        auto* row = new AccountRow(m_context.authManager, email);
        // The row can grow or shrink without a rebuild, which the height comparison at the end
        // would not notice, so it asks for the resize itself.
        connect(row, &AccountRow::heightChanged, this, [this] { m_context.postPanelResize(); });
        section->addWidget(row);
        column->addWidget(account);
    }
    m_quit = new PlainButton;
    m_quit->setObjectName(QStringLiteral("quitButton"));
    m_quit->setAccessibleName(QStringLiteral("Quit Kolvi"));
    auto* quitFace = new QHBoxLayout(m_quit);
    quitFace->setContentsMargins(0, 0, 0, 0);
    quitFace->addWidget(
        PageChrome::tintedActionLabel(6, 0.75,
                                      {new InkSymbol(QStringLiteral("power"), 11),
                                       PageChrome::text(QStringLiteral("Quit Kolvi"), 12, QFont::Medium, 0.75)}));
    m_quit->adoptLabelWidgets();
    connect(m_quit, &PlainButton::clicked, this, [this] { m_context.home.quitApplication(); });
    auto* quitRow = new QHBoxLayout;
    quitRow->setContentsMargins(16, 12, 16, 12);
    quitRow->addWidget(m_quit, 0, Qt::AlignCenter);
    column->addLayout(quitRow);
    // Index 0 keeps the body above the stretch added in the constructor.
    m_layout->insertWidget(0, m_body);
    // A widget added to a parent that is already visible starts hidden, and layouts leave hidden
    // widgets out of their size hint. Showing the body first makes the comparison below include
    // it.
    m_body->show();
    // A resize is posted only for a real change: 420 to 360 posts one, 420 to 420 does not, and
    // neither does a first build with -1.
    if (heightBefore >= 0 && sizeHint().height() != heightBefore)
        m_context.postPanelResize();
}

// Builds the home tab on the left and the status and close button on the right, and points
// m_statusDot at the new dot.
QWidget* PanelSetupContent::topBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    QWidget* tabLabel = PageChrome::symbolTitleLabel(QStringLiteral("house.fill"), QStringLiteral("Home"));
    PageChrome::setInk(tabLabel, 1.0);
    PlainButton* homeTab =
        plateButton(tabLabel, QStringLiteral("Home"), new ColorPlate(ColorPlate::capsule, PanelColors::white(0.1)),
                    QMargins(12, 6, 12, 6));
    homeTab->setObjectName(QStringLiteral("homeTab"));
    connect(homeTab, &PlainButton::clicked, this, [this] { m_context.showPage(PanelPageId::home); });
    auto* tabs = new ColorPlate(ColorPlate::capsule, PanelColors::white(0.06), PanelColors::white(0.06));
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(3, 3, 3, 3);
    tabRow->setSpacing(3);
    tabRow->addWidget(homeTab);
    row->addWidget(tabs);
    // The stretch takes the free width and pushes the status and the close button to the right
    // edge.
    row->addStretch(1);

    auto* status = new QHBoxLayout;
    status->setSpacing(5);
    m_statusDot = new StatusDot(7);
    // The new dot needs its colour at once: the handlers in the constructor run only at the next
    // change and would leave it uncoloured until then.
    m_statusDot->setColor(StatusDot::colorFor(m_context.home.isOverlayVisible(), m_context.home.voiceState()));
    status->addWidget(m_statusDot);
    status->addWidget(PageChrome::text(QStringLiteral("Setup"), 12, QFont::Medium, 0.52));
    row->addLayout(status);

    PlainButton* close = PageChrome::roundIconButton(QStringLiteral("xmark"), 22, QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &PlainButton::clicked, this, [this] { m_context.dismissPanel(); });
    row->addWidget(close);
    return bar;
}

// Welcome leaves the switch and is handled by the last return, so every path returns a widget.
QWidget* PanelSetupContent::stateMessage()
{
    switch (m_message) {
    case Message::allSet:
        return wrapped(QStringLiteral("You're all set. Hit Start to meet Kolvi."), 12, QFont::Medium, 0.75);
    case Message::revoked:
        return revokedNotice();
    case Message::welcome:
        break;
    }
    return welcomeCopy();
}

// Lists the permissions with their state and buttons. Screen content appears only once screen
// recording is granted: without it there are three rows, with it four.
QWidget* PanelSetupContent::checklist()
{
    const PanelHomeState& home = m_context.home;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("permissionsChecklist"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        padded(PageChrome::text(QStringLiteral("PERMISSIONS"), 10, QFont::DemiBold, 0.52), QMargins(0, 0, 0, 2)));
    // The grant button is made even for a granted permission; permissionRow() then deletes it.
    column->addWidget(permissionRow(QStringLiteral("mic"), microphoneTitle, QString(), home.hasMicrophonePermission(),
                                    {grantButtonFor(microphoneTitle, [this] { m_actions.grantMicrophone(); })}));

    // Made before the row because it is passed along with the grant button. If accessibility is
    // granted it is deleted inside permissionRow(), so findApp must not be used after that call.
    PlainButton* findApp = plateButton(
        PageChrome::text(QStringLiteral("Find App"), 11, QFont::DemiBold, 0.75), QStringLiteral("Find App"),
        new ColorPlate(ColorPlate::capsule, Qt::transparent, PanelColors::white(0.16), 0.8), QMargins(12, 5, 12, 5));
    findApp->setObjectName(QStringLiteral("findAppButton"));
    connect(findApp, &PlainButton::clicked, this, [this] { m_actions.findApp(); });
    column->addWidget(permissionRow(
        QStringLiteral("hand.raised"), accessibilityTitle, QString(), home.hasAccessibilityPermission(),
        {grantButtonFor(accessibilityTitle, [this] { runDetached(m_actions.grantAccessibility(), this); }), findApp}));

    // Drives three things: the row's state, which of the two descriptions it shows, and whether
    // the screen content row follows.
    const bool screenRecording = home.hasScreenRecordingPermission();
    column->addWidget(permissionRow(
        QStringLiteral("rectangle.dashed.badge.record"), screenRecordingTitle,
        screenRecording ? QStringLiteral("Only takes a screenshot when you use the hotkey")
                        : QStringLiteral("This desktop session can't be captured — Kolvi "
                                         "sees the screen in an X11 session"),
        screenRecording, {grantButtonFor(screenRecordingTitle, [this] { m_actions.grantScreenRecording(); })}));
    const bool screenContent = home.hasScreenContentPermission();
    if (screenRecording)
        column->addWidget(
            permissionRow(QStringLiteral("eye"), screenContentTitle,
                          screenContent ? QStringLiteral("Kolvi can read what's on the screen when you ask")
                                        : QStringLiteral("One test capture checks that Kolvi can read "
                                                         "the screen"),
                          screenContent, {grantButtonFor(screenContentTitle, [this] { grantScreenContent(); })}));
    // An empty hint adds no line. The hint is not tied to a row and stays until showHint() brings
    // another sentence.
    if (!m_hint.isEmpty()) {
        QLabel* hint = wrapped(m_hint, 11, QFont::Normal, 0.75);
        hint->setObjectName(QStringLiteral("permissionHint"));
        column->addWidget(hint);
    }
    return list;
}

// Takes charge of the buttons in either case, so callers must not use them afterwards. For a
// granted row they are deleted at once, which is why grantButton() and findAppButton() then find
// nothing.
QWidget* PanelSetupContent::permissionRow(const QString& symbol, const QString& title, const QString& description,
                                          bool granted, const QList<QWidget*>& buttons)
{
    auto* row = new PermissionRow(symbol, title, description, granted, buttons);
    // A granted row shows its badge instead: its buttons go with it.
    if (granted)
        qDeleteAll(buttons);
    return row;
}

// For "Microphone" the accessible name is "Grant Microphone" and the object name "grant
// Microphone"; the second is what grantButton() looks for, so the prefix must match in both
// places.
PlainButton* PanelSetupContent::grantButtonFor(const QString& title, std::function<void()> action)
{
    PlainButton* grant =
        plateButton(whiteText(QStringLiteral("Grant"), 11), QStringLiteral("Grant ") + title,
                    new ColorPlate(ColorPlate::capsule, YorbPalette::royalBlue()), QMargins(12, 5, 12, 5));
    grant->setObjectName(QStringLiteral("grant ") + title);
    // The page is the context object, so the action, which captures the page, is no longer called
    // once the page is gone.
    connect(grant, &PlainButton::clicked, this, std::move(action));
    return grant;
}

// Handles no result here: the start and end of the request reach the page through the home state's
// signals, which rebuild the body.
void PanelSetupContent::grantScreenContent()
{
    // The test capture marks itself as running at once: a second press meanwhile starts nothing.
    if (m_context.home.isRequestingScreenContent())
        return;
    m_context.home.requestScreenContentPermission();
}

void PanelSetupContent::showHint(const QString& sentence)
{
    // The same sentence again changes nothing on the page, so it costs no rebuild. An empty one
    // after a hint does rebuild and removes the line.
    if (sentence == m_hint)
        return;
    m_hint = sentence;
    rebuild();
}

// Searches the current body alone, at any depth. The list is empty when all permissions are
// granted, as there is no checklist then.
QList<PermissionRow*> PanelSetupContent::rows() const
{
    return m_body ? m_body->findChildren<PermissionRow*>() : QList<PermissionRow*>();
}

// Gives null when no row has exactly this title, for instance Screen Content while screen
// recording is missing.
PermissionRow* PanelSetupContent::row(const QString& title) const
{
    for (PermissionRow* row : rows()) {
        if (row->title() == title)
            return row;
    }
    return nullptr;
}

// Null also means that the permission is granted or its row is not shown, so callers have to test
// the result.
PlainButton* PanelSetupContent::grantButton(const QString& title) const
{
    return m_body ? m_body->findChild<PlainButton*>(QStringLiteral("grant ") + title) : nullptr;
}

PlainButton* PanelSetupContent::findAppButton() const
{
    return m_body ? m_body->findChild<PlainButton*>(QStringLiteral("findAppButton")) : nullptr;
}

// The last sentence received, even while no checklist is there to show it.
QString PanelSetupContent::hint() const
{
    return m_hint;
}

} // namespace kolvi
