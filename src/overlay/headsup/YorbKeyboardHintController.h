#pragma once

#include "overlay/headsup/YorbKeyboardHintState.h"
#include "overlay/headsup/YorbKeyboardHintView.h"
#include "platform/Clock.h"
#include "ui/FloatingPlacement.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace kolvi {

// The shortcut hint: a click-through card that never takes focus, 40 points above the middle of the
// main screen, showing the miniature keyboard with the keys of one chord lit and a caption. The
// keyboard walkthrough shows it, lights each chord it names and hides it. Main thread only.
class YorbKeyboardHintController : public QObject {
    Q_OBJECT
public:
    static constexpr int panelWidth = 492;
    static constexpr int panelHeight = 340;
    static constexpr qreal keyUnit = 25;
    static constexpr qreal keySpacing = 3.5;
    // From a hide until the panel goes.
    static constexpr std::chrono::milliseconds orderOutDelay{300};

    // The program's one hint, made on first use.
    static YorbKeyboardHintController& shared();

    explicit YorbKeyboardHintController(Clock& clock, QObject* parent = nullptr);
    ~YorbKeyboardHintController() override;

    YorbKeyboardHintState& state() { return m_state; }
    // None until the first show.
    QWidget* panel() const { return m_panel; }
    YorbKeyboardHintView* view() const { return m_view; }

    // Brings the card up with no key lit and an empty caption; a card already up is re-placed
    // without a new entry.
    void show();
    // Fades the card out; the panel goes orderOutDelay later unless the card was shown again.
    void hide();
    // Sets the lit keys and the caption; the card animates the change itself.
    void setHighlight(const QSet<QString>& keyIDs, const QString& caption);
    // The keys go dark; the caption stays.
    void clearHighlight();

    // Where the hint goes on a screen, with the panel covering that region.
    static QRect frameOn(const FloatingPlacement::Screen& screen, const QRegion& covered);
    // Builds the panel once.
    void makePanel();

private:
    void placeOnMainScreen();

    Clock& m_clock;
    YorbKeyboardHintState m_state;
    QPointer<QWidget> m_panel;
    QPointer<YorbKeyboardHintView> m_view;
    // Counts the showings, so an order-out queued by an earlier hide leaves a later showing alone.
    quint64 m_showing = 0;
    TimerHandle m_entranceWorkItem;
    TimerHandle m_orderOutWorkItem;
};

} // namespace kolvi
