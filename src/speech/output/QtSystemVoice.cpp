#include "speech/output/QtSystemVoice.h"

#include "speech/output/SystemSynthesizer.h"

#include <QTextToSpeech>

#include <algorithm>

namespace kolvi {

QtSystemVoice::QtSystemVoice(Console::Sink console, QStringList preferredEngines)
    : m_console(std::move(console))
    , m_preferredEngines(std::move(preferredEngines))
{
}

QtSystemVoice::~QtSystemVoice()
{
    stop();
}

bool QtSystemVoice::isAnyEngineInstalled() const
{
    const QStringList installed = QTextToSpeech::availableEngines();
    return std::any_of(m_preferredEngines.begin(), m_preferredEngines.end(),
                       [&](const QString& engine) { return installed.contains(engine); });
}

void QtSystemVoice::followSynthesizer()
{
    if (m_isFollowing)
        return;
    m_isFollowing = true;
    SystemSynthesizer& synthesizer = SystemSynthesizer::instance();
    connect(&synthesizer, &SystemSynthesizer::speakingChanged, this, [this](bool speaking) {
        if (speaking == m_isSpeaking)
            return;
        m_isSpeaking = speaking;
        emit speakingChanged();
    });
    connect(&synthesizer, &SystemSynthesizer::consoleLine, this, [this](const QString& line) { m_console(line); });
}

void QtSystemVoice::speak(const QString& text)
{
    if (!isAnyEngineInstalled()) {
        m_console(SystemSynthesizer::unavailableLine.arg(m_preferredEngines.join(QStringLiteral(", "))));
        return;
    }
    followSynthesizer();
    SystemSynthesizer::instance().speak(text, m_preferredEngines);
}

void QtSystemVoice::stop()
{
    if (m_isFollowing)
        SystemSynthesizer::instance().stop();
}

QString QtSystemVoice::engine() const
{
    return m_isFollowing ? SystemSynthesizer::instance().engine() : QString();
}

} // namespace kolvi
