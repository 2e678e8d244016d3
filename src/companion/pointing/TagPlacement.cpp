/*
 * Turns the tags of a reply into stops for the pointer and marks for the overlay. Both paths look
 * up the tag's capture with screenCapture and scale screenshot pixels to points of that screen.
 * Stops are clamped to the screenshot and then made global, while marks stay local to their screen
 * and carry its frame along. No state is kept between calls; placed marks and the number of tags
 * cut off go to the log.
 */
#include "companion/pointing/TagPlacement.h"

#include "core/YorbDebugLog.h"
#include "platform/geometry/GlobalCoordinates.h"

#include <algorithm>
#include <cmath>

namespace kolvi {

namespace {

struct Scale {
    double sx;
    double sy;
};

// Points per screenshot pixel, for each axis. A 2560×1440 screenshot of a 1280×720 point display
// gives 0.5 and 0.5. The cast makes it a floating-point division, and the pixel sizes must not be
// 0.
Scale scaleOf(const CompanionScreenCapture& capture)
{
    return {double(capture.displayWidthInPoints) / capture.screenshotWidthInPixels,
            double(capture.displayHeightInPoints) / capture.screenshotHeightInPixels};
}

// The whole part of any number the model wrote, however large: no integer type holds them all.
QString whole(double value)
{
    // Cuts toward zero: 12.9 prints as 12 and -3.7 as -3. The 'f' format keeps large values free
    // of an exponent.
    return QString::number(std::trunc(value) + 0.0, 'f', 0); // + 0.0 turns -0 into 0
}

QString scales(Scale scale)
{
    return QString::number(scale.sx, 'f', 3) + u',' + QString::number(scale.sy, 'f', 3);
}

QString point(const QPointF& p)
{
    return whole(p.x()) + u',' + whole(p.y());
}

QString onScreen(const CompanionScreenCapture& capture)
{
    // Begins with the bracket that closes the caller's "local(". The oval has closed its own
    // already and cuts this one off with mid(1).
    return QStringLiteral(") on screen %1×%2").arg(capture.displayWidthInPoints).arg(capture.displayHeightInPoints);
}

// What each overload of place returns: the mark itself and the two texts of its log line, all made
// from the same scaled values.
struct Placed {
    ScreenAnnotation::Kind kind;
    QString word;
    QString details;
};

Placed place(const RawAnnotationTag::Box& box, Scale s, const CompanionScreenCapture& capture)
{
    // At a scale of 0.5 on both axes, a box at 100,50 of 200×80 pixels becomes one at 50,25 of
    // 100×40 points.
    const QRectF rect(box.x * s.sx, box.y * s.sy, box.width * s.sx, box.height * s.sy);
    return {ScreenAnnotation::Box{rect}, QStringLiteral("BOX"),
            QStringLiteral("model(") + whole(box.x) + u',' + whole(box.y) + u' ' + whole(box.width) + u'×'
                + whole(box.height) + QStringLiteral(") ×(") + scales(s) + QStringLiteral(") → local(")
                + point(rect.topLeft()) + u' ' + whole(rect.width()) + u'×' + whole(rect.height()) + onScreen(capture)};
}

Placed place(const RawAnnotationTag::Oval& oval, Scale s, const CompanionScreenCapture& capture)
{
    // The horizontal scale serves both axes: a circle stays a circle.
    const double r = oval.radius * s.sx;
    const QPointF center(oval.centerX * s.sx, oval.centerY * s.sy);
    // The mark holds the square around the circle: center 50,40 with r = 10 gives a square from
    // 40,30 that is 20 wide.
    return {ScreenAnnotation::Oval{QRectF(center.x() - r, center.y() - r, 2 * r, 2 * r)}, QStringLiteral("OVAL"),
            QStringLiteral("model center(") + whole(oval.centerX) + u',' + whole(oval.centerY) + QStringLiteral(") r=")
                + whole(oval.radius) + QStringLiteral(" ×") + QString::number(s.sx, 'f', 3)
                + QStringLiteral(" → local center(") + point(center) + QStringLiteral(") r=") + whole(r)
                + onScreen(capture).mid(1)};
}

Placed place(const RawAnnotationTag::Arrow& arrow, Scale s, const CompanionScreenCapture& capture)
{
    const auto scaled = [s](const QPointF& p) { return QPointF(p.x() * s.sx, p.y() * s.sy); };
    // A missing start stays missing in the mark, and the log line then begins with the arrow sign.
    ScreenAnnotation::Arrow placed{arrow.start ? std::optional(scaled(*arrow.start)) : std::nullopt, scaled(arrow.end)};
    const QString from =
        placed.start ? QStringLiteral("from(") + point(*placed.start) + QStringLiteral(") ") : QString();
    return {placed, QStringLiteral("ARROW"), from + QStringLiteral("→ end(") + point(placed.end) + onScreen(capture)};
}

// The capture is not used here; the parameter lets the visitor call all overloads in the same way.
Placed place(const RawAnnotationTag::Path& path, Scale s, const CompanionScreenCapture&)
{
    ScreenAnnotation::Path placed;
    for (const QPointF& p : path.points)
        placed.points.append(QPointF(p.x() * s.sx, p.y() * s.sy));
    return {placed, QStringLiteral("PATH"),
            QString::number(path.points.size()) + QStringLiteral(" pts ×(") + scales(s) + u')'};
}

void logDropped(YorbDebugLog& log, qsizetype dropped, const QString& tag, qsizetype kept, const QString& what)
{
    log.log(YorbDebugLog::Category::coord,
            QStringLiteral("a reply sets at most %1 %2: %3 more %4(s) dropped")
                .arg(QString::number(kept), what, QString::number(dropped), tag));
}

} // namespace

// The result points into the caller's list, so it is valid only while that list lives unchanged.
const CompanionScreenCapture* TagPlacement::screenCapture(std::optional<qint64> screenNumber,
                                                          const QList<CompanionScreenCapture>& captures)
{
    // Screen numbers count from 1, so number 2 is index 1. With three captures, 0, -1 and 4 all
    // fall through to the cursor's screen.
    if (screenNumber && *screenNumber >= 1 && *screenNumber <= captures.size())
        return &captures[qsizetype(*screenNumber - 1)];
    const auto cursorScreen = std::ranges::find_if(captures, &CompanionScreenCapture::isCursorScreen);
    return cursorScreen == captures.end() ? nullptr : &*cursorScreen;
}

QPointF TagPlacement::pointingLocation(const QPointF& pixel, const CompanionScreenCapture& capture)
{
    const Scale s = scaleOf(capture);
    // The upper bound is the full width, not the last pixel. At a width of 2560 and a scale of
    // 0.5, x = 3000 becomes 2560 and then 1280 points, the right edge of the screen.
    const double x = std::clamp(pixel.x(), 0.0, double(capture.screenshotWidthInPixels));
    const double y = std::clamp(pixel.y(), 0.0, double(capture.screenshotHeightInPixels));
    return GlobalCoordinates::fromScreenLocal(capture.displayFrame, QPointF(x * s.sx, y * s.sy));
}

QList<PointingStep> TagPlacement::tourStops(const QList<RawPointingTag>& tags,
                                            const QList<CompanionScreenCapture>& captures, YorbDebugLog& log)
{
    QList<PointingStep> stops;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (stops.size() == maxTourStops) {
            // The tag at i is dropped too: if the first 32 of 40 tags were placed, i is 32 and 8
            // are reported. Those 8 have not been checked for being placeable.
            logDropped(log, tags.size() - i, QStringLiteral("POINT tag"), maxTourStops, QStringLiteral("tour stops"));
            break;
        }
        const RawPointingTag& tag = tags[i];
        const CompanionScreenCapture* capture = screenCapture(tag.screenNumber, captures);
        // A tag without a coordinate or a capture uses up neither a place under the limit nor a
        // number in the labels.
        if (!tag.coordinate || !capture)
            continue;
        stops.append({pointingLocation(*tag.coordinate, *capture), capture->displayFrame, tag.elementLabel});
    }
    // Numbered after the loop, because the total is known only then. A single stop keeps its own
    // label as it is.
    if (stops.size() >= 2) {
        for (int k = 0; k < stops.size(); ++k)
            stops[k].bubbleLabel = tourStopLabel(k + 1, int(stops.size()), stops[k].bubbleLabel);
    }
    return stops;
}

// Without a label of its own, the second of three stops reads just "2 of 3".
QString TagPlacement::tourStopLabel(int stop, int count, const std::optional<QString>& ownLabel)
{
    const QString position = QStringLiteral("%1 of %2").arg(stop).arg(count);
    return ownLabel ? position + QStringLiteral(": ") + *ownLabel : position;
}

QList<ScreenAnnotation> TagPlacement::screenAnnotations(const QList<RawAnnotationTag>& tags,
                                                        const QList<CompanionScreenCapture>& captures,
                                                        YorbDebugLog& log)
{
    QList<ScreenAnnotation> annotations;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // The limit counts marks made, not tags read, so tags that found no capture do not bring
        // it closer.
        if (annotations.size() == maxMarks) {
            logDropped(log, tags.size() - i, QStringLiteral("drawing tag"), maxMarks, QStringLiteral("marks"));
            break;
        }
        if (std::optional<ScreenAnnotation> annotation = makeScreenAnnotation(tags[i], captures, log))
            annotations.append(std::move(*annotation));
    }
    return annotations;
}

std::optional<ScreenAnnotation> TagPlacement::makeScreenAnnotation(const RawAnnotationTag& tag,
                                                                   const QList<CompanionScreenCapture>& captures,
                                                                   YorbDebugLog& log)
{
    const CompanionScreenCapture* capture = screenCapture(tag.screenNumber, captures);
    // Such a tag leaves neither a mark nor a log line.
    if (!capture)
        return std::nullopt;
    const Scale s = scaleOf(*capture);
    // The kind held by the tag picks the overload of place, so a new kind of drawing needs an
    // overload of its own.
    const Placed placed = std::visit([&](const auto& kind) { return place(kind, s, *capture); }, tag.kind);
    log.log(YorbDebugLog::Category::coord,
            placed.word + QStringLiteral(" \"") + tag.label.value_or(QString()) + QStringLiteral("\": ")
                + placed.details);
    ScreenAnnotation annotation;
    annotation.kind = placed.kind;
    annotation.label = tag.label;
    // The mark's coordinates are local and mean nothing without the screen they belong to.
    annotation.displayFrame = capture->displayFrame;
    return annotation;
}

} // namespace kolvi
