#include "ui/SymbolIcon.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace kolvi {

namespace {

const QHash<QString, QString>& symbolFiles()
{
    static const QHash<QString, QString> files = {
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic.svg")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic.svg")},
        {QStringLiteral("envelope.fill"), QStringLiteral("mail-unread-symbolic.svg")},
        {QStringLiteral("lock.fill"), QStringLiteral("changes-prevent-symbolic.svg")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar-symbolic.svg")},
        {QStringLiteral("chevron.right"), QStringLiteral("pan-end-symbolic.svg")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard-symbolic.svg")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("open-menu-symbolic.svg")},
        {QStringLiteral("sparkles"), QStringLiteral("star-new-symbolic.svg")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning-symbolic.svg")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic.svg")},
        {QStringLiteral("mic.fill"), QStringLiteral("audio-input-microphone-symbolic.svg")},
        {QStringLiteral("stop.circle.fill"), QStringLiteral("media-playback-stop-symbolic.svg")},
        {QStringLiteral("viewfinder"), QStringLiteral("zoom-fit-best-symbolic.svg")},
    };
    return files;
}

} // namespace

bool SymbolIcon::isKnown(const QString& name)
{
    return symbolFiles().contains(name);
}

void SymbolIcon::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal size)
{
    const QString file = symbolFiles().value(name);
    if (file.isEmpty() || size <= 0)
        return;
    QSvgRenderer renderer(QStringLiteral(":/symbols/") + file);
    if (!renderer.isValid())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image(QSize(qCeil(size * ratio), qCeil(size * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&imagePainter, QRectF(0, 0, size, size));
        // The symbolic icons are drawn in grey; only their shape counts.
        imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        imagePainter.fillRect(QRectF(0, 0, size, size), color);
    }
    const QPointF topLeft(rect.center().x() - size / 2, rect.center().y() - size / 2);
    painter.drawImage(topLeft, image);
}

} // namespace kolvi
