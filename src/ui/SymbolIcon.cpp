/*
 * Turns a symbol name into a tinted icon. The name is looked up in a fixed table of bundled SVG
 * files, the file is rendered into a transparent image of its own, that image is recoloured
 * through its alpha, and the result is drawn centred in the caller's rectangle. Symbols with
 * numbered layer elements can have one layer lit: a caller asks layerCount for the number of steps
 * and passes an index below it to paint. Nothing but the table is kept between calls, so each
 * paint parses its SVG again.
 */
#include "ui/SymbolIcon.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace kolvi {

namespace {

// Names match exactly, including case. Several names may share a file, as "house" and "house.fill"
// do, so a filled and an outlined name can look the same.
const QHash<QString, QString>& symbolFiles()
{
    // Built on the first call and kept for the rest of the run, which is why returning a reference
    // is sound.
    static const QHash<QString, QString> files = {
        {QStringLiteral("app.dashed"), QStringLiteral("action-unavailable-symbolic.svg")},
        {QStringLiteral("arrow.uturn.left.circle.fill"), QStringLiteral("edit-undo-symbolic.svg")},
        {QStringLiteral("backward.fill"), QStringLiteral("media-skip-backward-symbolic.svg")},
        {QStringLiteral("bolt.fill"), QStringLiteral("power-profile-performance-symbolic.svg")},
        {QStringLiteral("brain"), QStringLiteral("preferences-system-details-symbolic.svg")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar-symbolic.svg")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic.svg")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok-symbolic.svg")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-default-symbolic.svg")},
        {QStringLiteral("chevron.left"), QStringLiteral("pan-start-symbolic.svg")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("utilities-terminal-symbolic.svg")},
        {QStringLiteral("chevron.right"), QStringLiteral("pan-end-symbolic.svg")},
        {QStringLiteral("circle"), QStringLiteral("radio-symbolic.svg")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic.svg")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("x-office-document-symbolic.svg")},
        {QStringLiteral("envelope.fill"), QStringLiteral("mail-unread-symbolic.svg")},
        {QStringLiteral("exclamationmark.shield.fill"), QStringLiteral("security-low-symbolic.svg")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning-symbolic.svg")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic.svg")},
        {QStringLiteral("eye"), QStringLiteral("view-reveal-symbolic.svg")},
        {QStringLiteral("flame.fill"), QStringLiteral("emblem-important-symbolic.svg")},
        {QStringLiteral("forward.fill"), QStringLiteral("media-skip-forward-symbolic.svg")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system-symbolic.svg")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("emblem-system-symbolic.svg")},
        {QStringLiteral("globe"), QStringLiteral("web-browser-symbolic.svg")},
        {QStringLiteral("hand.point.up.left.fill"), QStringLiteral("input-mouse-symbolic.svg")},
        {QStringLiteral("hand.raised"), QStringLiteral("preferences-system-privacy-symbolic.svg")},
        {QStringLiteral("house"), QStringLiteral("go-home-symbolic.svg")},
        {QStringLiteral("house.fill"), QStringLiteral("go-home-symbolic.svg")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard-symbolic.svg")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("open-menu-symbolic.svg")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list-bullet-symbolic.svg")},
        {QStringLiteral("lock.fill"), QStringLiteral("changes-prevent-symbolic.svg")},
        {QStringLiteral("macwindow"), QStringLiteral("focus-windows-symbolic.svg")},
        {QStringLiteral("macwindow.on.rectangle"), QStringLiteral("focus-windows-symbolic.svg")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search-symbolic.svg")},
        {QStringLiteral("menubar.dock.rectangle"), QStringLiteral("video-display-symbolic.svg")},
        {QStringLiteral("message"), QStringLiteral("chat-message-new-symbolic.svg")},
        {QStringLiteral("message.fill"), QStringLiteral("chat-message-new-symbolic.svg")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone-symbolic.svg")},
        {QStringLiteral("mic.fill"), QStringLiteral("audio-input-microphone-symbolic.svg")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic-symbolic.svg")},
        {QStringLiteral("paintbrush.pointed"), QStringLiteral("applications-graphics-symbolic.svg")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause-symbolic.svg")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit-symbolic.svg")},
        {QStringLiteral("pencil.and.outline"), QStringLiteral("document-edit-symbolic.svg")},
        {QStringLiteral("person.2.fill"), QStringLiteral("system-users-symbolic.svg")},
        {QStringLiteral("person.circle"), QStringLiteral("avatar-default-symbolic.svg")},
        {QStringLiteral("person.circle.fill"), QStringLiteral("avatar-default-symbolic.svg")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start-symbolic.svg")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic.svg")},
        {QStringLiteral("plus.circle.fill"), QStringLiteral("list-add-symbolic.svg")},
        {QStringLiteral("power"), QStringLiteral("system-shutdown-symbolic.svg")},
        {QStringLiteral("puzzlepiece.extension.fill"), QStringLiteral("application-x-addon-symbolic.svg")},
        {QStringLiteral("record.circle"), QStringLiteral("media-record-symbolic.svg")},
        {QStringLiteral("rectangle.dashed.badge.record"), QStringLiteral("screen-shared-symbolic.svg")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("view-dual-symbolic.svg")},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("system-log-out-symbolic.svg")},
        {QStringLiteral("scribble.variable"), QStringLiteral("input-tablet-symbolic.svg")},
        {QStringLiteral("sparkles"), QStringLiteral("star-new-symbolic.svg")},
        {QStringLiteral("sparkles.rectangle.stack"), QStringLiteral("star-new-symbolic.svg")},
        {QStringLiteral("square.grid.2x2.fill"), QStringLiteral("view-app-grid-symbolic.svg")},
        {QStringLiteral("stop.circle.fill"), QStringLiteral("media-playback-stop-symbolic.svg")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop-symbolic.svg")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left-symbolic.svg")},
        {QStringLiteral("text.bubble"), QStringLiteral("chat-message-new-symbolic.svg")},
        {QStringLiteral("text.cursor"), QStringLiteral("insert-text-symbolic.svg")},
        {QStringLiteral("trash"), QStringLiteral("user-trash-symbolic.svg")},
        {QStringLiteral("tray.full.fill"), QStringLiteral("folder-open-symbolic.svg")},
        {QStringLiteral("video.fill"), QStringLiteral("camera-video-symbolic.svg")},
        {QStringLiteral("viewfinder"), QStringLiteral("zoom-fit-best-symbolic.svg")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("applications-engineering-symbolic.svg")},
        {QStringLiteral("waveform"), QStringLiteral("waveform-symbolic.svg")},
        {QStringLiteral("wifi.exclamationmark"), QStringLiteral("network-wireless-no-route-symbolic.svg")},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic.svg")},
    };
    return files;
}

// The parts of a symbol that its variable colour lights one by one are its elements layer0, layer1 …
QString layerId(int index)
{
    // Numbering starts at 0, and both layerCount and paint build their ids here, so the SVG files
    // must follow this exact spelling.
    return QStringLiteral("layer") + QString::number(index);
}

// A plain ring: an unknown name still shows that something belongs there.
QString fallbackFile()
{
    return QStringLiteral("radio-symbolic.svg");
}

} // namespace

bool SymbolIcon::isKnown(const QString& name)
{
    return symbolFiles().contains(name);
}

// Loads the SVG and probes layer0, layer1 and so on until one is absent. A file that fails to load
// has no elements and so gives 0.
int SymbolIcon::layerCount(const QString& name)
{
    // Without this check, an unknown name would look up an empty file name and try to load the
    // bare resource folder.
    if (!symbolFiles().contains(name))
        return 0;
    QSvgRenderer renderer(QStringLiteral(":/symbols/") + symbolFiles().value(name));
    int count = 0;
    // Counting stops at the first gap: a file with layer0, layer1 and layer3 gives 2, so ids must
    // be consecutive.
    while (renderer.elementExists(layerId(count)))
        ++count;
    return count;
}

void SymbolIcon::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal size,
                       std::optional<int> litLayer)
{
    // Only names in the table reach the resources: a name from data never picks a file.
    const QString file = symbolFiles().value(name, fallbackFile());
    if (size <= 0)
        return;
    QSvgRenderer renderer(QStringLiteral(":/symbols/") + file);
    // The ring stands in only for unknown names. A known name whose file does not load draws
    // nothing.
    if (!renderer.isValid())
        return;
    // Rendering at the target's pixel density keeps the icon sharp on scaled screens.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounded up so that a fractional size is not cut off: size 15 at ratio 1.25 needs 18.75
    // pixels and gets 19. The alpha channel is essential, since the tinting below reads the shape
    // from it.
    QImage image(QSize(qCeil(size * ratio), qCeil(size * ratio)), QImage::Format_ARGB32_Premultiplied);
    // From here on, painting on the image uses logical units, so the code below works with size
    // and not with pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the finished image is drawn onto the
        // caller's device.
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        const QString lit = litLayer ? layerId(*litLayer) : QString();
        // An index the symbol has no layer for falls to the other branch, which draws the whole
        // symbol at full strength instead of dimming it all.
        if (litLayer && renderer.elementExists(lit)) {
            // First the whole symbol goes down dimmed, then the lit layer is drawn over its own
            // dimmed copy. The order matters, because the second pass brings only that one layer
            // back to full strength.
            imagePainter.setOpacity(unlitOpacity);
            renderer.render(&imagePainter, QRectF(0, 0, size, size));
            imagePainter.setOpacity(1);
            // Maps view box units to logical pixels. One factor serves both axes, so the lit layer
            // lines up with the dimmed pass only if the view box is square.
            const qreal scale = size / renderer.viewBoxF().width();
            // boundsOnElement leaves out the transforms of parent elements, so they are applied
            // here to get the layer's place in the whole drawing.
            const QRectF bounds = renderer.transformForElement(lit).mapRect(renderer.boundsOnElement(lit));
            // Rendering a single element stretches it to fill the given rectangle, so that must be
            // exactly the layer's own place. With a view box of 16 starting at 0 and size 32, the
            // scale is 2, and a layer at (4, 2) measuring 3 by 12 goes to (8, 4) measuring 6 by
            // 24.
            renderer.render(&imagePainter, lit,
                            QRectF((bounds.topLeft() - renderer.viewBoxF().topLeft()) * scale, bounds.size() * scale));
        } else {
            renderer.render(&imagePainter, QRectF(0, 0, size, size));
        }
        // The symbolic icons are drawn in grey; only their shape counts.
        imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn replaces the colour and multiplies its alpha by the alpha already there, so
        // dimmed parts stay dimmed: a half-transparent colour over a solid part drawn at 0.3 ends
        // at 0.15. On the caller's painter this mode would also wipe the background around the
        // shape, hence the separate image.
        imagePainter.fillRect(QRectF(0, 0, size, size), color);
    }
    // Only the centre of rect counts; its size neither scales nor clips the icon. A rect of 40 by
    // 20 at the origin with size 16 puts the corner at (12, 2).
    const QPointF topLeft(rect.center().x() - size / 2, rect.center().y() - size / 2);
    painter.drawImage(topLeft, image);
}

} // namespace kolvi
