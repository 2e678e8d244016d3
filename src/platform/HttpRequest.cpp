/*
 * Keeps a request's headers and credentials in two lists; filled through the setters, each holds a
 * name once, whatever its case.
 */
#include "platform/HttpRequest.h"

namespace kolvi {

namespace {

void put(QList<QPair<QByteArray, QByteArray>>& list, const QByteArray& name, const QByteArray& value)
{
    // A name already listed keeps its place and first spelling: setting "ACCEPT" after "Accept"
    // replaces only the value.
    for (auto& [existing, existingValue] : list) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            existingValue = value;
            return;
        }
    }
    list.append({name, value});
}

// The pointer leads into list, so it holds only until the list changes; null means absent, while
// an empty value still counts as present.
const QByteArray* find(const QList<QPair<QByteArray, QByteArray>>& list, const QByteArray& name)
{
    for (const auto& [existing, value] : list)
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

} // namespace

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    put(headers, name, value);
}

void HttpRequest::setCredential(const QByteArray& name, const QByteArray& value)
{
    put(credentials, name, value);
}

bool HttpRequest::hasRawHeader(const QByteArray& name) const
{
    return find(headers, name) || find(credentials, name);
}

QByteArray HttpRequest::rawHeader(const QByteArray& name) const
{
    // The setters don't check the other list, so a name may be in both: the credential wins.
    if (const QByteArray* value = find(credentials, name))
        return *value;
    const QByteArray* value = find(headers, name);
    return value ? *value : QByteArray();
}

} // namespace kolvi
