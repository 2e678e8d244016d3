#pragma once

#include "core/AnalyticsClient.h"

#include <QString>

#include <optional>

namespace kolvi {

// The usage events of the launch sequence and the turn pipeline. Each returns at once and never fails.
void trackAppOpened(AnalyticsClient& client);
void trackElementPointed(const std::optional<QString>& label, AnalyticsClient& client);
void trackAIResponseReceived(const QString& responseText, AnalyticsClient& client);
void trackResponseError(const QString& message, AnalyticsClient& client);
void trackTTSError(const QString& message, AnalyticsClient& client);
void trackError(const QString& event, const QString& message, AnalyticsClient& client);

} // namespace kolvi
