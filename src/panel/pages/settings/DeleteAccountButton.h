#pragma once

#include "platform/Clock.h"
#include "ui/PlainButton.h"

class QLabel;

namespace kolvi {

class InkSymbol;
class PanelSpinner;

// The account's delete button: a faint red card with a trash symbol and "Delete account"; armed,
// a stronger card asking for the second tap; while the deletion runs, a spinner in place of the
// symbol, and no taps.
class DeleteAccountButton : public PlainButton {
    Q_OBJECT
public:
    enum class Phase { idle, armed, deleting };

    struct Look {
        QString label;
        qreal fillOpacity = 0;
        qreal borderOpacity = 0;
        bool showsSpinner = false;
        bool enabled = true;
        friend bool operator==(const Look&, const Look&) = default;
    };
    static Look lookOf(Phase phase);

    explicit DeleteAccountButton(Clock& clock, QWidget* parent = nullptr);

    Phase phase() const { return m_phase; }
    void setPhase(Phase phase);
    // What the button shows now.
    Look look() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Phase m_phase = Phase::idle;
    InkSymbol* m_symbol;
    PanelSpinner* m_spinner;
    QLabel* m_label;
};

} // namespace kolvi
