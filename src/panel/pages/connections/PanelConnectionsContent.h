#pragma once

#include "panel/PanelPage.h"
#include "platform/Clock.h"

#include <QList>
#include <optional>

namespace kolvi {

class CompanionIntegrations;
class ConnectionRow;
class PageErrorLine;
class PanelSpinner;
struct PanelContext;

// The panel page of the outside services the companion can use for the user: the calendar and code
// hosting, connected in the browser and disconnected here, and three services still to come. It
// holds no state of its own: it shows what the companion's connections publish, and asks them once
// for news each time it is shown. While one connection waits for the browser no other can start,
// so two attempts never take turns over the one "connecting" state.
class PanelConnectionsContent : public PanelPage {
    Q_OBJECT
public:
    // The start route of a provider the page can connect, none for any other.
    static std::optional<QString> startPath(const QString& provider);

    explicit PanelConnectionsContent(const PanelContext& context, QWidget* parent = nullptr);

    // Starts the browser sign-in of the provider; any other provider does nothing.
    void connectProvider(const QString& provider);
    void disconnectProvider(const QString& provider);

private:
    struct Row {
        QString provider;
        ConnectionRow* view;
    };

    QWidget* makeRows();
    void showState();

    CompanionIntegrations& m_integrations;
    Clock& m_clock;
    PanelSpinner* m_refreshing;
    PageErrorLine* m_error;
    QList<Row> m_rows;
};

} // namespace kolvi
