/*
 * Checks how the configuration picks the transcription provider and what is printed about the
 * choice. The fixture gives a test an empty configuration folder and clears the variables the
 * tests use. A test then sets variables or file values, has AppConfig take the environment, and
 * only then asks for a provider, since the provider is built from what AppConfig holds. One test
 * goes through a table of preferences and keys, one mixes file and environment, and one builds the
 * uploading provider directly to see its defaults and overrides.
 */
#include "platform/AppConfig.h"
#include "speech/dictation/OpenAIAudioTranscriptionProvider.h"
#include "speech/dictation/TranscriptionProviderChoice.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// A private configuration: deployment.conf in a temporary XDG_CONFIG_HOME, and KOLVI_ variables.
class ProviderChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept for TearDown, since the variable belongs to the whole process and outlives this
        // test.
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_folder.path().toUtf8());
        QDir(m_folder.path()).mkpath(QStringLiteral("Yorb"));
        // Values from the shell that runs the tests, or from an earlier test, would otherwise
        // decide the outcome.
        for (const char* key : keys)
            qunsetenv(key);
        // Comes after the variables are changed. The tests follow the same order: change the
        // variables first, then take them, then build a provider.
        AppConfig::takeEnvironment();
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
        for (const char* key : keys)
            qunsetenv(key);
        AppConfig::takeEnvironment();
    }
    // The QSettings object is local, so its destructor writes the value to disk before this
    // returns and a later reader finds it in the file.
    void setFileValue(const QString& key, const QString& value)
    {
        QSettings file(m_folder.path() + QStringLiteral("/Yorb/deployment.conf"), QSettings::IniFormat);
        file.setValue(key, value);
    }

    static constexpr const char* keys[] = {"KOLVI_VoiceTranscriptionProvider", "KOLVI_OpenAIAPIKey",
                                           "KOLVI_OpenAITranscriptionModel", "KOLVI_OpenAITranscriptionBaseURL"};
    // Google Test builds a new fixture for each test, so no deployment.conf carries over from one
    // test to the next. The folder is deleted with the fixture.
    QTemporaryDir m_folder;
    QByteArray m_savedConfigHome;
};

struct Choice {
    // Without a value the variable stays unset, while "" sets it to an empty string. The table
    // tries both for the key.
    std::optional<const char*> provider;
    std::optional<const char*> key;
    QString expectedName;
    bool expectWarning;
};

} // namespace

TEST_F(ProviderChoiceTest, PreferenceAndKeyDecideTheProviderAndItsConsoleLines)
{
    // The preference is matched without regard to case or outer spaces, so " OpenAI " counts. A
    // missing, empty or blank key falls back to the on-device provider with a warning. Other
    // names, or no preference, give the on-device provider without a warning, even when a key is
    // there.
    const Choice cases[] = {
        {" OpenAI ", "sk-test", QStringLiteral("OpenAI"), false},
        {"openai", std::nullopt, QStringLiteral("On-device Speech"), true},
        {"openai", "", QStringLiteral("On-device Speech"), true},
        {"openai", "   ", QStringLiteral("On-device Speech"), true},
        {"apple", "sk-test", QStringLiteral("On-device Speech"), false},
        {"whisper", "sk-test", QStringLiteral("On-device Speech"), false},
        {"42", std::nullopt, QStringLiteral("On-device Speech"), false},
        {std::nullopt, "sk-test", QStringLiteral("On-device Speech"), false},
    };
    for (const Choice& choice : cases) {
        SCOPED_TRACE(choice.provider.value_or("(unset)"));
        // A case without a value sets nothing, so the value of the case before it has to be
        // removed here.
        for (const char* key : keys)
            qunsetenv(key);
        if (choice.provider)
            qputenv("KOLVI_VoiceTranscriptionProvider", *choice.provider);
        if (choice.key)
            qputenv("KOLVI_OpenAIAPIKey", *choice.key);

        AppConfig::takeEnvironment(); // as the program does at start
        // Started only now, so that the text compared below is what choosing the provider printed
        // and nothing else.
        testing::internal::CaptureStdout();
        const auto provider = makeTranscriptionProvider();
        const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

        EXPECT_EQ(provider->displayName(), choice.expectedName);
        // The whole output is compared: the warning, if one is due, comes first, then the line
        // naming the provider in use.
        QString expected;
        if (choice.expectWarning)
            expected +=
                QStringLiteral("⚠️ Transcription: OpenAI preferred but not configured, using On-device Speech\n");
        expected += QStringLiteral("🎙️ Transcription: using ") + choice.expectedName + QLatin1Char('\n');
        EXPECT_EQ(console, expected);
        EXPECT_FALSE(console.contains(QStringLiteral("sk-test"))) << "the key must never be printed";
    }
}

TEST_F(ProviderChoiceTest, BlankEnvironmentValueDoesNotHideTheFileValue)
{
    setFileValue(QStringLiteral("VoiceTranscriptionProvider"), QStringLiteral("openai"));
    setFileValue(QStringLiteral("OpenAIAPIKey"), QStringLiteral("sk-file"));
    // Set but blank, which has to count as absent: the value "openai" from the file must come
    // through.
    qputenv("KOLVI_VoiceTranscriptionProvider", "  ");
    AppConfig::takeEnvironment();

    EXPECT_EQ(infoPlistString(QStringLiteral("VoiceTranscriptionProvider")), QStringLiteral("openai"));
    testing::internal::CaptureStdout();
    const auto provider = resolveTranscriptionProvider();
    // Ends the capture; the printed lines are of no interest here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(provider->displayName(), QStringLiteral("OpenAI"));
    EXPECT_FALSE(provider->requiresSpeechRecognitionPermission());
}

TEST_F(ProviderChoiceTest, UploadedProviderReadsModelAndEndpointOnce)
{
    // The spaces around the key must be gone when the provider hands it out.
    qputenv("KOLVI_OpenAIAPIKey", " sk-test ");
    AppConfig::takeEnvironment();
    test::FakeClock clock;
    OpenAIAudioTranscriptionProvider defaults(clock);
    EXPECT_EQ(defaults.apiKey(), QStringLiteral("sk-test"));
    EXPECT_EQ(defaults.modelName(), QStringLiteral("gpt-4o-transcribe"));
    EXPECT_EQ(defaults.transcriptionEndpointURL(),
              QUrl(QStringLiteral("https://api.openai.com/v1/audio/transcriptions")));
    EXPECT_TRUE(defaults.isConfigured());
    EXPECT_FALSE(defaults.unavailableExplanation());

    // The base address ends in a slash and the path is added to it, so ".../stt/" must become
    // ".../stt/v1/audio/transcriptions" with no doubled slash.
    qputenv("KOLVI_OpenAITranscriptionModel", "whisper-1");
    qputenv("KOLVI_OpenAITranscriptionBaseURL", "http://127.0.0.1:9000/stt/");
    // Taking the key away leaves model and address in place but makes the next provider
    // unconfigured, with an explanation to show.
    qunsetenv("KOLVI_OpenAIAPIKey");
    AppConfig::takeEnvironment();
    OpenAIAudioTranscriptionProvider configured(clock);
    EXPECT_EQ(configured.modelName(), QStringLiteral("whisper-1"));
    EXPECT_EQ(configured.transcriptionEndpointURL(),
              QUrl(QStringLiteral("http://127.0.0.1:9000/stt/v1/audio/transcriptions")));
    EXPECT_FALSE(configured.isConfigured());
    EXPECT_EQ(configured.unavailableExplanation(),
              QStringLiteral("OpenAI transcription is not configured. Add OpenAIAPIKey to deployment.conf."));
}
