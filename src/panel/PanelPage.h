#pragma once

#include <QWidget>

namespace kolvi {

// A page of the panel. The router builds each page from the panel's context, as
// `Page(const PanelContext&, QWidget* parent)`, every time it is shown (so a page reads its stores
// then) and destroys it when another page takes its place. A page never reaches the coordinator.
class PanelPage : public QWidget {
    Q_OBJECT
public:
    // The width of the page column beside the rail.
    static constexpr int columnWidth = 440;

    using QWidget::QWidget;
};

} // namespace kolvi
