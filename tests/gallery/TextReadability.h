#pragma once

#include <QImage>
#include <QRect>

namespace kolvi::test {

// How well a text reads in a picture of it, measured as a reader's eye takes it: the contrast ratio
// of the relative luminances (sRGB) of its ink and of what is drawn behind it.
namespace TextReadability {

// The contrast a text needs to be read by everyone.
constexpr double readable = 4.5;
// An edge that cuts through the letters of a text leaves them at nearly their full contrast; one
// that fades them out leaves under this.
constexpr double cutThrough = 2.5;

// The contrast of the ink of the text drawn within rect of picture against what is behind it: the
// shade most of rect shows against the one furthest from it, a few stray pixels aside.
double inkContrast(const QImage& picture, const QRect& rect);
// The contrast of what rect of picture shows in its outermost row or column on side (Qt::TopEdge,
// ...) against what most of rect shows: how much of a text an edge there cuts through.
double contrastAtEdge(const QImage& picture, const QRect& rect, Qt::Edge side);

} // namespace TextReadability

} // namespace kolvi::test
