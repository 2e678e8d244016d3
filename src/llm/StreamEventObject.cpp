#include "llm/StreamEventObject.h"

#include <QJsonDocument>

namespace kolvi {

StreamEventObject::StreamEventObject(QJsonObject object) : m_object(std::move(object))
{
}

StreamEventObject StreamEventObject::ofText(QByteArrayView text)
{
    StreamEventObject object;
    object.m_text = text;
    return object;
}

StreamEventObject::StreamEventObject(const StreamEventObject& other) : m_object(other.json())
{
}

StreamEventObject& StreamEventObject::operator=(const StreamEventObject& other)
{
    m_object = other.json();
    m_text = {};
    return *this;
}

const QJsonObject& StreamEventObject::json() const
{
    if (!m_text.isEmpty()) {
        // The text still lives here, so the parser can read it without a copy.
        m_object = QJsonDocument::fromJson(QByteArray::fromRawData(m_text.data(), m_text.size())).object();
        m_text = {};
    }
    return m_object;
}

} // namespace kolvi
