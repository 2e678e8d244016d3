/*
 * Shows a cover picture fetched from a web address, or a note symbol while there is none.
 * setAddress cancels the load under way, clears the picture and starts load() as a detached
 * coroutine. m_loading holds the current load's token, so the next address or the destructor can
 * cancel it.
 */
#include "panel/pages/home/TrackArtwork.h"

#include "glass/PanelColors.h"
#include "platform/DetachedTask.h"
#include "platform/OwnerLives.h"
#include "ui/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace kolvi {

namespace {

constexpr qreal cornerRadius = 7;
constexpr std::chrono::seconds loadDeadline{15};

} // namespace

TrackArtwork::TrackArtwork(Clock& clock, QWidget* parent) : QWidget(parent), m_http(clock)
{
    setFixedSize(side, side);
}

TrackArtwork::~TrackArtwork()
{
    if (m_loading)
        m_loading->cancel();
}

void TrackArtwork::setAddress(const QString& url)
{
    // This holds after a failed load too: the same address isn't tried again until another has
    // been set.
    if (url == m_address)
        return;
    m_address = url;
    if (m_loading)
        m_loading->cancel();
    m_loading.reset();
    m_image = QImage();
    update();
    const QUrl address(url, QUrl::StrictMode);
    if (url.isEmpty() || !address.isValid())
        return;
    runDetached(load(address), this);
}

QCoro::Task<> TrackArtwork::load(QUrl url)
{
    // The local token belongs to this load alone. By the time the answer comes, m_loading may hold
    // a newer load's token, so the check below uses the local one and drops a late answer.
    CancelTokenPtr loading = CancelToken::create();
    m_loading = loading;
    HttpRequest request(QByteArrayLiteral("GET"), url);
    request.deadline = loadDeadline;
    request.bodyLimit = largestImage;
    request.redirects = HttpRequest::Redirects::anywhereWithoutCredentials;
    // An empty answer means the widget is gone, so it is tested before any member is touched.
    const auto answer = co_await ifOwnerLives(this, m_http.send(request, loading));
    if (!answer || loading->isCancelled())
        co_return;
    // Anything but a readable picture leaves the note in place.
    if (!answer->isSuccess() || !answer->value().isSuccess())
        co_return;
    // Data that can't be decoded gives a null image, which paintEvent shows as the note.
    m_image = QImage::fromData(answer->value().body);
    update();
}

void TrackArtwork::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    QPainterPath clip;
    clip.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    if (m_image.isNull()) {
        painter.fillRect(frame, PanelColors::white(0.06));
        SymbolIcon::paint(painter, frame, QStringLiteral("music.note"), PanelColors::adaptiveTextColor(0.52), 14);
        return;
    }
    // Fills the square, keeping the picture's proportions.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    // Centred, with the overflow cut by the clip: a 600 by 300 picture scales to 68 by 34 and
    // starts at x = 17 - 34 = -17.
    painter.drawImage(QRectF(frame.center() - QPointF(scaled.width(), scaled.height()) / 2, scaled), m_image);
}

} // namespace kolvi
