#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>

namespace kolvi {

// The JSON object of a stream event, parsed only when something reads it. Most events of a reply
// are content block deltas, which the reader takes straight from the event's text: parsing each
// of them into an object no one reads would cost several times the reading.
class StreamEventObject {
public:
    StreamEventObject() = default;
    StreamEventObject(QJsonObject object);
    // The object written in text (an empty one where Qt's parser refuses it); text must live until
    // this is read or copied.
    static StreamEventObject ofText(QByteArrayView text);

    // A copy holds the parsed object, so it no longer depends on the text.
    StreamEventObject(const StreamEventObject& other);
    StreamEventObject& operator=(const StreamEventObject& other);
    StreamEventObject(StreamEventObject&& other) noexcept = default;
    StreamEventObject& operator=(StreamEventObject&& other) noexcept = default;
    ~StreamEventObject() = default;

    const QJsonObject& json() const;
    operator const QJsonObject&() const { return json(); }
    QJsonValue value(QLatin1StringView key) const { return json().value(key); }
    QJsonValue value(QStringView key) const { return json().value(key); }

private:
    mutable QByteArrayView m_text;
    mutable QJsonObject m_object;
};

} // namespace kolvi
