#pragma once

#include "app/core/AnalyticsClient.h"

#include <QString>

#include <optional>

namespace kolvi {

// The usage events of the launch sequence and the turn pipeline. Each returns at once and never fails.
void trackAppOpened(AnalyticsClient& client = AnalyticsClient::shared());
void trackElementPointed(const std::optional<QString>& label, AnalyticsClient& client = AnalyticsClient::shared());
void trackAIResponseReceived(const QString& responseText, AnalyticsClient& client = AnalyticsClient::shared());
void trackResponseError(const QString& message, AnalyticsClient& client = AnalyticsClient::shared());
void trackTTSError(const QString& message, AnalyticsClient& client = AnalyticsClient::shared());
void trackError(const QString& event, const QString& message, AnalyticsClient& client = AnalyticsClient::shared());

} // namespace kolvi
