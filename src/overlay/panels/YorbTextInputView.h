#pragma once

#include "platform/Clock.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;

namespace kolvi {

class TextInputDragBar;
class TextInputField;
class TextInputCloseButton;

// The typed-request card: a written reply with a drag bar and a close button when there is one,
// then the field. 10 points of transparent margin surround the 600-point card. It holds the panel
// only through its callbacks.
class YorbTextInputView : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 10;
    static constexpr qreal cornerRadius = 14;
    static constexpr int replyMaximumHeight = 260;
    static constexpr std::chrono::milliseconds focusDelay{60};
    // The card's plate and rim where no compositor shows the desktop through it.
    static inline const QColor plainPlate = QColor::fromRgbF(0.13f, 0.135f, 0.15f);
    static inline const QColor plainRim = QColor(255, 255, 255, 64);

    struct Callbacks {
        std::function<void(const QString&)> onTextChanged;
        std::function<void(const QString&)> onSubmit; // the field's text, untrimmed
        std::function<void()> onDismiss;
        std::function<void()> onDragBegan;
        std::function<void()> onDragChanged;
        std::function<void()> onDragEnded;
    };

    YorbTextInputView(const QString& initialText, const std::optional<QString>& replyText, int width,
                      Callbacks callbacks, Clock& clock, QWidget* parent = nullptr);

    TextInputField* field() const { return m_field; }
    // Present only while a reply is shown.
    TextInputDragBar* dragBar() const { return m_dragBar; }
    TextInputCloseButton* closeButton() const { return m_closeButton; }
    QLabel* replyLabel() const { return m_replyLabel; }
    // The card inside the margin, in this view's coordinates.
    QRectF cardRect() const;

signals:
    // The field grew or shrank: the panel fits itself to sizeHint() again.
    void contentHeightChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeReplySection(const QString& reply, int width);
    static void paintRim(QPainter& painter, const QRectF& card, const QColor& colour, qreal width);
    QWidget* makeInputRow();

    Callbacks m_callbacks;
    Clock& m_clock;
    QString m_initialText;
    TextInputField* m_field = nullptr;
    QLabel* m_returnHint = nullptr;
    TextInputDragBar* m_dragBar = nullptr;
    TextInputCloseButton* m_closeButton = nullptr;
    QLabel* m_replyLabel = nullptr;
    TimerHandle m_focusTask;
};

} // namespace kolvi
