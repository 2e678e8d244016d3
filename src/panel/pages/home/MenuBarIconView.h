#pragma once

#include <QWidget>

namespace kolvi {

// The program's tray icon, drawn in the panel ink like a template image; it says "Kolvi" to a
// screen reader and shows no text.
class MenuBarIconView : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarIconView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kolvi
