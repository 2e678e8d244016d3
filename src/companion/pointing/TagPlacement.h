#pragma once

#include "companion/prompts/RawAnnotationTag.h"
#include "companion/prompts/RawPointingTag.h"
#include "overlay/windows/PointingTarget.h"
#include "overlay/windows/ScreenAnnotation.h"
#include "speech/capture/CompanionScreenCapture.h"

#include <QList>
#include <QPointF>

#include <optional>

namespace kolvi {

class YorbDebugLog;
// Places the model's tags on the screens. Tags carry pixels of the screenshot they were written
// against (origin top left, y down); pointing stops are global points, marks are points of their
// own screen (origin top left, y down). Screens are the captures of the turn, in the order their
// images were sent.
class TagPlacement {
public:
    // Far more than any answer points at or draws. A reply beyond them is cut there, and the
    // diagnostic log says how much went: every mark is drawn again in every frame of the overlay.
    static constexpr qsizetype maxTourStops = 32;
    static constexpr qsizetype maxMarks = 64;

    // The capture a tag belongs to: its numbered screen when the number is one of the turn's,
    // otherwise the screen that held the pointer; none when no capture held it.
    static const CompanionScreenCapture* screenCapture(std::optional<qint64> screenNumber,
                                                       const QList<CompanionScreenCapture>& captures);
    // A screenshot pixel, moved into the screenshot, as a global point of that screen.
    static QPointF pointingLocation(const QPointF& pixel, const CompanionScreenCapture& capture);
    // One stop per placeable tag, in reply order, up to maxTourStops; a tour of two or more reads "k of n".
    static QList<PointingStep> tourStops(const QList<RawPointingTag>& tags,
                                         const QList<CompanionScreenCapture>& captures, YorbDebugLog& log);
    // The marks of the placeable drawing tags, in reply order, up to maxMarks.
    static QList<ScreenAnnotation> screenAnnotations(const QList<RawAnnotationTag>& tags,
                                                     const QList<CompanionScreenCapture>& captures, YorbDebugLog& log);
    // The mark of one drawing tag, or none when no capture fits. Marks are not clamped.
    static std::optional<ScreenAnnotation>
    makeScreenAnnotation(const RawAnnotationTag& tag, const QList<CompanionScreenCapture>& captures, YorbDebugLog& log);
    // "1 of 3: File": the bubble of stop k of n.
    static QString tourStopLabel(int stop, int count, const std::optional<QString>& ownLabel);
};

} // namespace kolvi
