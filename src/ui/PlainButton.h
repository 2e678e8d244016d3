#pragma once

#include <QAbstractButton>

namespace kolvi {

// A button drawn only by its child widgets (no bezel, no background), with the pointing hand over
// it. Clicks anywhere in its rectangle count; its children never take them.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainButton(QWidget* parent = nullptr);

    // Makes the child views of the label see no mouse input, so the button gets every click.
    void adoptLabelWidgets();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kolvi
