#pragma once

#include "glass/PanelGlass.h"
#include "panel/PanelContext.h"
#include "panel/PanelPageId.h"
#include "panel/YorbAuthView.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QVBoxLayout;
class QVariantAnimation;

namespace kolvi {

class ImprovedTextCard;
class NavigationRail;
class PanelPointerTracker;
class PanelRouter;
class RevealPicture;
class YorbPanelBackground;

// The panel's root view. In front of everything, in this order: the sign-in form while nobody is
// signed in, then the improved text while one waits to be pasted; else the navigation rail beside
// the current page. The page survives the gates and hides: the one that was open returns with the
// rail. Beside the rail the view follows a running agent task to its page, and it plays the appear
// and disappear animations the panel manager announces.
class CompanionPanelView : public QWidget {
    Q_OBJECT
public:
    using Page = PanelPageId;
    enum class Gate { signIn, improvedText, pages };

    static constexpr qreal concealedScale = 0.92;
    static constexpr int panelWidth = 664;

    CompanionPanelView(const PanelContext& context, const PanelGlass& glass, QWidget* parent = nullptr);

    Page page() const;
    Gate gate() const { return m_gate; }
    PanelRouter& router() const { return *m_router; }
    NavigationRail& rail() const { return *m_rail; }
    // The sign-in form while it is shown, else null.
    YorbAuthView* authView() const { return m_authView; }
    // The improved-text card while it is shown, else null.
    ImprovedTextCard* improvedTextCard() const;
    bool isRevealed() const { return m_isRevealed; }

    // The one way the panel changes its page; behind a gate it only changes the page the rail returns to.
    void setPanelPage(Page page);
    void dismissPanel();

    // The point on the top edge, in units of the view's size, that the reveal grows from: the caret's.
    static QPointF revealAnchor(qreal caretOffsetX);

    // Where the pointer is over the rail-and-page row (none once it left), and where the home page's
    // mascot was last seen in the same space.
    void updatePointerLocation(std::optional<QPointF> location);
    void updateMascotFrame(const QRectF& frame);
    // The pointer relative to the mascot's top-left corner; none until both are known.
    std::optional<QPointF> pointerLocationInMascot() const;
    PanelPointerTracker& pointerTracker() const { return *m_pointer; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Gate currentGate() const;
    void showGate();
    void showSignIn();
    void showImprovedText();
    void showPages();
    // An agent task's start opens its page; its end leaves that page for home.
    void followAgentTask(bool isRunning);
    void askForFit();
    void revealPanel();
    void concealPanel();
    void animateReveal(bool revealed);
    void showRevealProgress(qreal progress);

    PanelContext m_context;
    PanelGlass m_glass;
    Gate m_gate = Gate::signIn;
    bool m_isRevealed = false;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QGraphicsOpacityEffect* m_contentFade;
    RevealPicture* m_picture;
    QPointer<YorbAuthView> m_authView;
    QPointer<YorbPanelBackground> m_cardGlass;
    // The rail-and-page row: the space the pointer and the mascot's frame are given in.
    QWidget* m_row;
    PanelPointerTracker* m_pointer;
    NavigationRail* m_rail;
    PanelRouter* m_router;
    YorbPanelBackground* m_pageGlass;
    QVariantAnimation* m_reveal;
};

} // namespace kolvi
