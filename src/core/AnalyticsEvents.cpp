/*
 * Thin wrappers fix the event names and property keys in one place and pass them to the given
 * client, which drops them while it is off.
 */
#include "core/AnalyticsEvents.h"

#include "platform/AppConfig.h"
#include "platform/GraphemeText.h"

namespace kolvi {

void trackAppOpened(AnalyticsClient& client)
{
    const QString version = AppConfig::value(AppConfig::Version).value_or(QStringLiteral("unknown"));
    client.capture(QStringLiteral("app_opened"), {{QStringLiteral("app_version"), version}});
}

void trackElementPointed(const std::optional<QString>& label, AnalyticsClient& client)
{
    // A missing label is sent as "unknown", so the property is present on each of these events.
    client.capture(QStringLiteral("element_pointed"),
                   {{QStringLiteral("element_label"), label.value_or(QStringLiteral("unknown"))}});
}

void trackAIResponseReceived(const QString& responseText, AnalyticsClient& client)
{
    // Only the length is sent, not the answer's text. QString::size() would count UTF-16 units,
    // giving 2 for a single emoji outside the basic plane.
    client.capture(QStringLiteral("ai_response_received"),
                   {{QStringLiteral("character_count"), qlonglong(GraphemeText::count(responseText))}});
}

void trackResponseError(const QString& message, AnalyticsClient& client)
{
    trackError(QStringLiteral("response_error"), message, client);
}

void trackTTSError(const QString& message, AnalyticsClient& client)
{
    trackError(QStringLiteral("tts_error"), message, client);
}

void trackError(const QString& event, const QString& message, AnalyticsClient& client)
{
    client.capture(event, {{QStringLiteral("error"), message}});
}

} // namespace kolvi
