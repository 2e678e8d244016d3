#pragma once

#include "platform/CancelToken.h"
#include "platform/HttpClient.h"

#include <QCoroTask>
#include <QImage>
#include <QWidget>

namespace kolvi {

// The cover of the track playing, 34 points square with rounded corners: loaded from its web
// address, a music note on a faint plate while it loads, fails or has no address.
class TrackArtwork : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 34;
    // A cover larger than this is not loaded.
    static constexpr qsizetype largestImage = qsizetype(4) * 1024 * 1024;

    explicit TrackArtwork(Clock& clock, QWidget* parent = nullptr);
    ~TrackArtwork() override;

    // Loads the cover at url unless it is the one shown or loading; an empty url shows the note.
    void setAddress(const QString& url);
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> load(QUrl url);

    HttpClient m_http;
    QString m_address;
    CancelTokenPtr m_loading;
    QImage m_image;
};

} // namespace kolvi
