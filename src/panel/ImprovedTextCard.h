#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace kolvi {

class PanelCompanionState;
class PlainButton;

// The improved text waiting to be pasted, selectable in a scrolling body between a header with the
// paste key and a close button, and a footer that says where to paste it. Closing forgets the text
// and dismisses the panel; the clipboard keeps what the companion put there.
class ImprovedTextCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 440;
    // Taller texts scroll inside the card.
    static constexpr int maximumBodyHeight = 320;

    // dismissPanel hides the panel once the text is closed.
    ImprovedTextCard(PanelCompanionState& companion, std::function<void()> dismissPanel, QWidget* parent = nullptr);

    QLabel* body() const { return m_body; }
    PlainButton* closeButton() const { return m_close; }
    void closeImprovedText();

private:
    QWidget* header();
    void showText();

    PanelCompanionState& m_companion;
    std::function<void()> m_dismissPanel;
    QLabel* m_body;
    PlainButton* m_close;
};

} // namespace kolvi
