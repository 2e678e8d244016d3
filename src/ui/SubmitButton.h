#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace kolvi {

// The sign-in form's wide accent button. While it may not be used (not "available", or busy) it
// dims, shows the spinner when busy and ignores clicks; it stays enabled for the toolkit so the
// pointing hand still shows over it.
class SubmitButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable WRITE setAvailable)
    Q_PROPERTY(bool isBusy READ isBusy WRITE setBusy)
public:
    explicit SubmitButton(QWidget* parent = nullptr);

    bool isAvailable() const { return m_available; }
    void setAvailable(bool available);
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    // Takes clicks: available and not busy.
    bool isClickable() const { return m_available && !m_busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_available = false;
    bool m_busy = false;
    QVariantAnimation* m_spin;
};

} // namespace kolvi
