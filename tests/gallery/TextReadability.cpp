/*
 * Measures contrast by sorting the luminances of a rectangle's pixels and comparing the middle
 * one, taken as the background, with those near both ends. The two public functions share this and
 * differ in where the far shade is sought: the whole rectangle, or one line of pixels at its edge.
 * With no pixels inside the picture the result is 1, no contrast.
 */
#include "TextReadability.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kolvi::test::TextReadability {

namespace {

// A text's rectangle holds a few pixels of an icon's edge or of noise more extreme than its ink.
constexpr std::size_t stray = 2;

double luminance(QRgb pixel)
{
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

double ratio(double one, double other)
{
    // The order of the arguments doesn't matter: equal shades give 1, black and white 1.05 / 0.05
    // = 21.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

std::vector<double> sortedLuminances(const QImage& picture, const QRect& rect)
{
    std::vector<double> values;
    const QRect inside = rect & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            values.push_back(luminance(picture.pixel(x, y)));
    std::sort(values.begin(), values.end());
    return values;
}

// The contrast of the pixels of values furthest from behind, on either side of it.
double furthestFrom(double behind, const std::vector<double>& values)
{
    if (values.empty())
        return 1;
    // The cap keeps both indices valid in small sets: of 100 values the third from each end
    // counts, of three the middle one.
    const std::size_t skipped = std::min(stray, (values.size() - 1) / 2);
    return std::max(ratio(behind, values[skipped]), ratio(behind, values[values.size() - 1 - skipped]));
}

} // namespace

double inkContrast(const QImage& picture, const QRect& rect)
{
    const std::vector<double> values = sortedLuminances(picture, rect);
    return values.empty() ? 1 : furthestFrom(values[values.size() / 2], values);
}

double contrastAtEdge(const QImage& picture, const QRect& rect, Qt::Edge side)
{
    const std::vector<double> values = sortedLuminances(picture, rect);
    if (values.empty())
        return 1;
    QRect edge = rect;
    switch (side) {
    case Qt::TopEdge:
        edge.setBottom(rect.top());
        break;
    case Qt::BottomEdge:
        edge.setTop(rect.bottom());
        break;
    case Qt::LeftEdge:
        edge.setRight(rect.left());
        break;
    case Qt::RightEdge:
        edge.setLeft(rect.right());
        break;
    }
    // The background comes from the whole rectangle, since letters may fill much of a single row.
    return furthestFrom(values[values.size() / 2], sortedLuminances(picture, edge));
}

} // namespace kolvi::test::TextReadability
