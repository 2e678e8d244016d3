#pragma once

#include "platform/Clock.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace kolvi {

class InkSymbol;
class PlainButton;

// One row of the connections page for a service the companion can connect: its tile, its name over
// either its description or "Connected", and the Connect or the Disconnect button. The row shows
// the state it is given and reports the clicks; the page does the rest.
class ConnectionRow : public QWidget {
    Q_OBJECT
public:
    struct Service {
        QString name;
        QString symbol;
        QString description;
    };
    enum class State { notConnected, connecting, connected };

    static QColor accentBlue();
    static QColor green();
    // The 40 px tile of every service row, with the symbol in the colour given.
    static QWidget* tile(const QString& symbol, const QColor& color, InkSymbol** symbolView = nullptr);

    ConnectionRow(const Service& service, Clock& clock, QWidget* parent = nullptr);

    State state() const { return m_state; }
    // canConnect: whether Connect takes clicks; never while the row itself is connecting.
    void showState(State state, bool canConnect);

    PlainButton* connectButton() const { return m_connect; }
    PlainButton* disconnectButton() const { return m_disconnect; }

signals:
    void connectClicked();
    void disconnectClicked();

private:
    PlainButton* makeConnectButton(const QString& name, Clock& clock);

    State m_state = State::notConnected;
    InkSymbol* m_symbol = nullptr;
    QLabel* m_description;
    QWidget* m_status;
    PlainButton* m_connect;
    QWidget* m_connectFace;
    QWidget* m_connectingFace;
    PlainButton* m_disconnect;
};

} // namespace kolvi
