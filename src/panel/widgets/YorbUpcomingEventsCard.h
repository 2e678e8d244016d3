#pragma once

#include "platform/Clock.h"
#include "tools/services/YorbUpcomingEventsLoader.h"

#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace kolvi {

class ElidedLabel;
class PanelAppearance;
class PlainButton;
class UpcomingDateTile;

// A one-line glance at the calendar for the panel's home page: today's date tile and the next event
// with its day, time and place, a status line, or a link to connect the calendar. It loads when it
// is first shown and again each time the panel animates in.
class YorbUpcomingEventsCard : public QWidget {
    Q_OBJECT
public:
    // What the text column shows.
    enum class Content { connectLink, failed, event, nothingComingUp, loading };

    using LoaderMaker = std::function<std::unique_ptr<YorbUpcomingEventsLoader>()>;

    static constexpr int fetchedEvents = 8;

    // The panel's appearance starts a load; postPanelResize asks the panel to fit the card's new height.
    YorbUpcomingEventsCard(const LoaderMaker& loader, std::function<void()> onOpenConnections, int maximumVisibleEvents,
                           PanelAppearance& appearance, std::function<void()> postPanelResize, Clock& clock,
                           QTimeZone zone = QTimeZone::systemTimeZone(), QWidget* parent = nullptr);
    ~YorbUpcomingEventsCard() override;

    YorbUpcomingEventsLoader& loader() const { return *m_loader; }
    Content content() const { return m_content; }
    // The texts on show (empty where the current content has none).
    QString title() const;
    QString subtitle() const;
    QString statusText() const;
    UpcomingDateTile& dateTile() const { return *m_dateTile; }
    PlainButton& connectLink() const { return *m_connectLink; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fetch();
    void render();
    Content decideContent() const;

    std::unique_ptr<YorbUpcomingEventsLoader> m_loader;
    std::function<void()> m_onOpenConnections;
    std::function<void()> m_postPanelResize;
    int m_maximumVisibleEvents;
    Clock& m_clock;
    QTimeZone m_zone;
    bool m_hasAppeared = false;
    Content m_content = Content::loading;

    UpcomingDateTile* m_dateTile;
    PlainButton* m_connectLink;
    QLabel* m_status;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
};

} // namespace kolvi
