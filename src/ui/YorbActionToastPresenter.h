#pragma once

#include "platform/Clock.h"
#include "ui/FloatingPlacement.h"
#include "ui/YorbActionToastState.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <optional>

namespace kolvi {

// Short confirmation chips at the top centre of the main screen's work area, clear of the open
// panel: one at a time, shown for four seconds with the task-complete sound, in a click-through
// window that never takes focus.
class YorbActionToastPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds visibleDuration{4000};
    static constexpr std::chrono::milliseconds orderOutDelay{300};
    static constexpr int panelWidth = 440;
    static constexpr int panelHeight = 128;

    static YorbActionToastPresenter& shared();

    // chime plays the task-complete sound.
    YorbActionToastPresenter(Clock& clock, std::function<void()> chime, QObject* parent = nullptr);
    ~YorbActionToastPresenter() override;

    void show(const QString& iconSystemName, const QString& title, const QString& subtitle);
    // "Added to your calendar", with the event title and its formatted start when that parses.
    void showCalendarEventAdded(const QString& title, const std::optional<QString>& date);

    // Where the chip goes on the screen with the covered region (the open panel) kept clear.
    static QRect frameOn(const FloatingPlacement::Screen& screen, const QRegion& covered);

    // "EEE, MMM d · h:mm a" in the given locale and zone; empty when absent or unparsable.
    static QString formattedEventDate(const std::optional<QString>& date, const QLocale& locale = QLocale::system(),
                                      const QTimeZone& zone = QTimeZone::systemTimeZone());
    // Internet date-time (with or without fractional seconds), else a plain day at local midnight.
    static std::optional<QDateTime> parseEventDate(const QString& text,
                                                   const QTimeZone& zone = QTimeZone::systemTimeZone());

    YorbActionToastState& state() { return m_state; }
    QWidget* panel() const { return m_panel; }

private:
    void ensurePanel();
    void scheduleDismiss();
    void dismiss();

    Clock& m_clock;
    std::function<void()> m_chime;
    YorbActionToastState m_state;
    QPointer<QWidget> m_panel;
    TimerHandle m_dismissWorkItem;
    TimerHandle m_orderOutWorkItem;
    TimerHandle m_entranceWorkItem;
};

} // namespace kolvi
