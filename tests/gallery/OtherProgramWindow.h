#pragma once

#include <QColor>
#include <QWidget>

namespace kolvi::test {

// A window of another program that the program's panel may open over: a document (a white page
// with lines of text, as a browser or an editor shows one), or the desktop itself drawn in one dark
// colour by a program of the desktop, below every other window, with no picture published. It
// never takes the keyboard.
class OtherProgramWindow : public QWidget {
public:
    enum class Kind { document, plainDesktop };

    static constexpr QColor plainDesktopColour{0x1d, 0x2b, 0x3a};

    // Shows itself over area (the toolkit's global coordinates).
    OtherProgramWindow(Kind kind, const QRect& area);

    // The colour it shows at the top left corner of its area.
    QColor cornerColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

} // namespace kolvi::test
