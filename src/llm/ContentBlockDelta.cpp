/*
 * Reads a content block delta in two ways: from a parsed event, or straight from the bytes of its
 * "index" and "delta" members. Both look the type up in kKinds, which names the member holding the
 * fragment. An unknown type still gives a result, with its index, the kind other and no fragment.
 * Only fromText can return nullopt, which tells the caller to parse the event and use fromObject.
 */
#include "llm/ContentBlockDelta.h"

#include "llm/JsonMemberScan.h"
#include "platform/JsonInteger.h"

#include <QJsonValue>

#include <array>

namespace kolvi {

namespace {

struct KindName {
    QByteArrayView type;
    QByteArrayView fragmentKey;
    ContentBlockDelta::Kind kind;
};

// fromText refers to these rows by position, so a new row also needs its own entry in the find
// call there.
constexpr std::array<KindName, 4> kKinds{{
    {"text_delta", "text", ContentBlockDelta::Kind::text},
    {"input_json_delta", "partial_json", ContentBlockDelta::Kind::inputJSON},
    {"thinking_delta", "thinking", ContentBlockDelta::Kind::thinking},
    {"signature_delta", "signature", ContentBlockDelta::Kind::signature},
}};

const KindName* kindNamed(QByteArrayView type)
{
    for (const KindName& kind : kKinds) {
        if (type == kind.type)
            return &kind;
    }
    return nullptr;
}

} // namespace

ContentBlockDelta ContentBlockDelta::fromObject(const QJsonObject& event)
{
    ContentBlockDelta result;
    result.index = JsonInteger::read(event.value(QLatin1String("index")));
    // A missing or mistyped "delta" becomes an empty object, which then fails the type test.
    const QJsonObject delta = event.value(QLatin1String("delta")).toObject();
    const QJsonValue type = delta.value(QLatin1String("type"));
    const KindName* kind = type.isString() ? kindNamed(type.toString().toUtf8()) : nullptr;
    if (!kind)
        return result;
    result.kind = kind->kind;
    const QJsonValue fragment = delta.value(QLatin1String(kind->fragmentKey.data(), kind->fragmentKey.size()));
    if (fragment.isString())
        result.fragment = fragment.toString();
    return result;
}

std::optional<ContentBlockDelta> ContentBlockDelta::fromText(QByteArrayView index, QByteArrayView delta)
{
    ContentBlockDelta result;
    result.index = JsonMemberScan::integer(index);
    if (!JsonMemberScan::isObject(delta))
        return result;
    // find leaves the view of an absent member empty. The type may come after the fragment, so all
    // four possible fragments are collected in one pass and the right one is picked later.
    QByteArrayView type;
    std::array<QByteArrayView, kKinds.size()> fragments;
    if (!JsonMemberScan::find(delta,
                              {{"type", &type},
                               {kKinds[0].fragmentKey, &fragments[0]},
                               {kKinds[1].fragmentKey, &fragments[1]},
                               {kKinds[2].fragmentKey, &fragments[2]},
                               {kKinds[3].fragmentKey, &fragments[3]}}))
        return std::nullopt;
    if (!JsonMemberScan::isString(type))
        return result;
    // An escaped type could still spell a known kind, and kindNamed compares raw bytes.
    if (!JsonMemberScan::isPlainString(type))
        return std::nullopt;
    const KindName* kind = kindNamed(JsonMemberScan::unquoted(type));
    if (!kind)
        return result;
    result.kind = kind->kind;
    // The row's distance from the start of kKinds is its slot in fragments: "thinking_delta" is
    // row 2, so fragments[2].
    const QByteArrayView fragment = fragments[size_t(kind - kKinds.data())];
    if (JsonMemberScan::isString(fragment))
        result.fragment = JsonMemberScan::string(fragment);
    return result;
}

} // namespace kolvi
