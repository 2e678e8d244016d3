#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace kolvi {

// Deployment values and the build's application properties.
// Read from $XDG_CONFIG_HOME/Yorb/deployment.conf, overridden by KOLVI_<Key> environment variables,
// which are taken once at start (takeEnvironment()).
// The name keeps it apart from the settings file, which the program writes itself.
// Nothing secret is compiled in: a value that is absent stays absent, and the caller that needs it
// reports a clear error where it is used.
class AppConfig {
public:
    // Keys keep the names the rest of the program uses for them.
    static inline const QString ProxyBaseURL = QStringLiteral("ProxyBaseURL");
    static inline const QString BackendProjectURL = QStringLiteral("BackendProjectURL");
    static inline const QString BackendAnonKey = QStringLiteral("BackendAnonKey");
    static inline const QString AnalyticsKey = QStringLiteral("AnalyticsKey");
    static inline const QString AnalyticsHost = QStringLiteral("AnalyticsHost");
    static inline const QString SupportEmail = QStringLiteral("SupportEmail");
    static inline const QString UpdateFeedURL = QStringLiteral("UpdateFeedURL");
    static inline const QString OnboardingVideoURL = QStringLiteral("OnboardingVideoURL");
    static inline const QString VoiceTranscriptionProvider = QStringLiteral("VoiceTranscriptionProvider");
    static inline const QString OpenAIAPIKey = QStringLiteral("OpenAIAPIKey");
    static inline const QString OpenAITranscriptionModel = QStringLiteral("OpenAITranscriptionModel");
    static inline const QString OpenAITranscriptionBaseURL = QStringLiteral("OpenAITranscriptionBaseURL");
    static inline const QString Version = QStringLiteral("Version");
    // The packager's build number, if any.
    static inline const QString BuildNumber = QStringLiteral("BuildNumber");

    // Takes the KOLVI_<Key> overrides out of the process environment, their bytes included, so that
    // neither the commands the program starts nor a reader of /proc/<pid>/environ find the keys
    // they may hold. Called first thing in main, before any thread starts; a later call replaces
    // the overrides with those the environment holds then.
    static void takeEnvironment();
    // The overrides taken, as environment variables, for a program started in this one's place.
    static QList<QPair<QString, QString>> environmentOverrides();

    // The value for key, trimmed; absent when neither the overrides nor the file have a non-empty value.
    static std::optional<QString> value(const QString& key);
    // The value, or fallback when absent.
    static QString value(const QString& key, const QString& fallback);
    // Path of the configuration file (whether or not it exists).
    static QString filePath();
    // Message for values that a feature needs and the configuration lacks, naming each of them.
    static QString missingMessage(const QStringList& keys);
    static QString missingMessage(const QString& key) { return missingMessage(QStringList{key}); }

    // Of the values the program's main job can't do without (the sign-in service's two and the proxy
    // endpoint), one line saying what those that are missing keep Kolvi from doing and where to set
    // them; absent when none is missing.
    static std::optional<QString> essentialValuesMissing();
};

} // namespace kolvi
