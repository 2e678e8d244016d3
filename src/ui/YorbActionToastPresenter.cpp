/*
 * Shows toasts by filling a state object that the view inside a lazily built panel draws, and
 * drives their life with timers. show() places the panel, stores the toast, plays the chime and
 * schedules the entrance and the dismissal. dismiss() first flips the state so that the view
 * fades, and hides the window only after orderOutDelay. The calendar variant formats its date and
 * then goes through the same show().
 */
#include "ui/YorbActionToastPresenter.h"

#include "ui/CoveredArea.h"
#include "ui/OwnWindow.h"
#include "ui/ScreenLocator.h"
#include "ui/YorbActionToastView.h"
#include "ui/YorbSoundPlayer.h"

#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace kolvi {

YorbActionToastPresenter& YorbActionToastPresenter::shared()
{
    // Allocated once and never deleted, so its destructor, which deletes a widget, does not run at
    // static destruction, when the application object may be gone.
    static YorbActionToastPresenter* presenter = new YorbActionToastPresenter(Clock::system(), [] {
        if (SoundClip* sound = YorbSoundPlayer::shared().taskCompletePlayer())
            sound->play();
    });
    return *presenter;
}

YorbActionToastPresenter::YorbActionToastPresenter(Clock& clock, std::function<void()> chime, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_chime(std::move(chime))
{
}

YorbActionToastPresenter::~YorbActionToastPresenter()
{
    // This runs before the members are destroyed, so the view inside the panel goes before the
    // m_state it refers to.
    delete m_panel;
}

void YorbActionToastPresenter::ensurePanel()
{
    if (m_panel)
        return;
    OwnWindow* panel = OwnWindow::clickThroughPanel(QStringLiteral("ActionToastPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new YorbActionToastView(m_state, panel));
    panel->setGeometry(0, 0, panelWidth, panelHeight);
    m_panel = panel;
}

void YorbActionToastPresenter::show(const QString& iconSystemName, const QString& title, const QString& subtitle)
{
    ensurePanel();
    // Placement is worked out again for each toast, since the screen or the covered region may
    // have changed. Without a screen the panel keeps its last geometry.
    if (QScreen* screen = ScreenLocator::mainScreen())
        m_panel->setGeometry(frameOn(FloatingPlacement::of(screen), CoveredArea::shared().region()));
    m_state.setCurrent(YorbActionToast{QUuid::createUuid(), iconSystemName, title, subtitle});
    // A fade already under way must not order the new toast out with it.
    m_orderOutWorkItem.cancel();
    m_panel->show();
    m_panel->raise();
    if (m_chime)
        m_chime();
    // A chip already in view just changes its text. A hidden or fading one enters on a later timer
    // call, after the panel has been shown.
    if (!m_state.isPresented()) {
        m_state.setPresented(false);
        m_entranceWorkItem =
            m_clock.schedule(std::chrono::milliseconds(0), this, [this] { m_state.setPresented(true); });
    }
    scheduleDismiss();
}

QRect YorbActionToastPresenter::frameOn(const FloatingPlacement::Screen& screen, const QRegion& covered)
{
    // Centred on the full frame but placed 4 pixels below the top of the work area: a frame at x 0
    // that is 1920 wide gives x = 960 - 220 = 740.
    const QRect wanted(screen.frame.x() + screen.frame.width() / 2 - panelWidth / 2, screen.workArea.top() + 4,
                       panelWidth, panelHeight);
    return FloatingPlacement::clear(wanted, screen, covered);
}

void YorbActionToastPresenter::scheduleDismiss()
{
    m_dismissWorkItem = m_clock.schedule(visibleDuration, this, [this] { dismiss(); });
}

void YorbActionToastPresenter::dismiss()
{
    m_state.setPresented(false);
    m_orderOutWorkItem = m_clock.schedule(orderOutDelay, this, [this] {
        m_orderOutWorkItem.cancel();
        if (m_panel)
            m_panel->hide();
    });
}

void YorbActionToastPresenter::showCalendarEventAdded(const QString& title, const std::optional<QString>& date)
{
    const QString dateText = formattedEventDate(date);
    const QString subtitle = dateText.isEmpty() ? title : title + QStringLiteral(" \u00B7 ") + dateText;
    show(QStringLiteral("calendar"), QStringLiteral("Added to your calendar"), subtitle);
}

QString YorbActionToastPresenter::formattedEventDate(const std::optional<QString>& date, const QLocale& locale,
                                                     const QTimeZone& zone)
{
    if (!date)
        return {};
    const std::optional<QDateTime> parsed = parseEventDate(*date, zone);
    if (!parsed)
        return {};
    // Converted to the zone before formatting: 15:00Z in a zone one hour ahead of UTC reads 4:00
    // PM. A plain day reads 12:00 AM.
    return locale.toString(parsed->toTimeZone(zone), QStringLiteral("ddd, MMM d \u00B7 h:mm AP"));
}

std::optional<QDateTime> YorbActionToastPresenter::parseEventDate(const QString& text, const QTimeZone& zone)
{
    // Internet date-time: the zone is required, fractional seconds optional.
    static const QRegularExpression internet(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    // The pattern is what demands a zone, because Qt's ISO parser also accepts text without one.
    // It checks only the shape, so a month 13 gets through here and is turned down by isValid().
    if (internet.match(text).hasMatch()) {
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
    }
    static const QRegularExpression plainDay(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (plainDay.match(text).hasMatch()) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return QDateTime(day, QTime(0, 0), zone);
    }
    return std::nullopt;
}

} // namespace kolvi
