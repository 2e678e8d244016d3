#pragma once

#include "overlay/panels/TypedRequestPanel.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class X11InputFocus;
class YorbTextInputView;
class YorbTextInputWindow;

// The typed-request panel: a card floating above every window in which the user types a request
// instead of speaking it, with an optional written reply above the field. It keeps the unfinished
// draft between openings and, once the user has dragged it, its place for the rest of the run. The
// window is built on the first showing and afterwards only shown and hidden. It takes the keyboard
// when shown and hands it back to the window the user came from when it goes.
class YorbTextInputPanelController : public QObject, public TypedRequestPanel {
    Q_OBJECT
public:
    static constexpr int panelWidth = 620;
    static constexpr int minimumHeight = 60;

    // Where the mouse is, in global coordinates.
    using PointerSource = std::function<QPointF()>;
    // What the panel takes from the outside world; the pointer and the focus left empty are the
    // desktop's own.
    struct Environment {
        Clock& clock;
        PointerSource pointer;
        std::shared_ptr<X11InputFocus> focus;
    };

    // On the program's clock, the desktop's pointer and focus.
    YorbTextInputPanelController(SubmitHandler onSubmit, OpenRule canOpen, QObject* parent = nullptr);
    YorbTextInputPanelController(SubmitHandler onSubmit, OpenRule canOpen, Environment environment,
                                 QObject* parent = nullptr);
    ~YorbTextInputPanelController() override;

    void show(bool force) override;
    bool isVisible() const override;
    // Hides the panel; draft, reply and place stay.
    void hide() override;
    void setReplyText(const QString& text) override;

    QString draftText() const { return m_draftText; }
    std::optional<QString> replyText() const { return m_replyText; }
    // The panel's bottom-left corner where the user last dropped it, in global coordinates.
    std::optional<QPointF> userChosenOrigin() const { return m_userChosenOrigin; }
    YorbTextInputWindow* panel() const;
    YorbTextInputView* view() const;

    // What the view's controls do.
    void submit(const QString& text);
    void dismiss();
    void beginDrag();
    void moveDrag();
    void endDrag();

private:
    void makePanel();
    void fitToContent();
    QRectF panelFrame() const;
    void moveOrigin(const QPointF& origin);
    void placeAtDefaultPosition();
    void pullOntoScreen();
    // Off the open panel and the desktop's bars, as the other floating windows keep.
    void keepClearOfPanel();
    void orderOut();

    SubmitHandler m_onSubmit;
    OpenRule m_canOpen;
    Clock& m_clock;
    PointerSource m_pointer;
    std::shared_ptr<X11InputFocus> m_focus;
    QString m_draftText;
    std::optional<QString> m_replyText;
    std::optional<QPointF> m_userChosenOrigin;
    std::optional<QPointF> m_dragAnchorOrigin;
    std::optional<QPointF> m_dragAnchorMouse;
    QPointer<YorbTextInputWindow> m_panel;
    QPointer<YorbTextInputView> m_view;
    // The window that had the keyboard before the panel took it.
    quint64 m_previousFocus = 0;
};

} // namespace kolvi
