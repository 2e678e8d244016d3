#include "platform/media/qt/SystemSynthesizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>

#include <algorithm>
#include <chrono>

namespace kolvi {

namespace {

// Ending waits for the plugin to finish synthesizing the text in hand, a second or two on a busy
// machine; a plugin that never answers must not keep the process from ending.
constexpr std::chrono::seconds endingBudget{10};

} // namespace

SystemSynthesizer& SystemSynthesizer::instance()
{
    // Never destroyed: the plugin's synthesizer in it must not be.
    static SystemSynthesizer* const synthesizer = [] {
        auto* made = new SystemSynthesizer;
        qAddPostRoutine(&SystemSynthesizer::end);
        return made;
    }();
    return *synthesizer;
}

SystemSynthesizer::SystemSynthesizer() : m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("kolvi.speech.system-voice"));
    moveToThread(m_thread);
    m_thread->start();
}

void SystemSynthesizer::end()
{
    SystemSynthesizer& self = instance();
    QMetaObject::invokeMethod(
        &self,
        [&self] {
            self.m_isEnding = true;
            self.m_waitingText.reset();
            if (self.isQuiet())
                return self.m_thread->quit();
            // No text follows this stop. The plugin carries it out once the text in hand is
            // synthesized, and then tells its state (handleStateChange ends the thread).
            self.m_synthesizer->stop();
        },
        Qt::QueuedConnection);
    self.m_thread->wait(QDeadlineTimer(endingBudget));
}

void SystemSynthesizer::speak(const QString& text, const QStringList& preferredEngines)
{
    QMetaObject::invokeMethod(
        this,
        [this, text, preferredEngines] {
            // Given a blank text the plugin says it speaks and never says it ended (or, for an
            // empty one, says nothing at all): every later text would wait behind it unheard.
            if (m_isEnding || text.trimmed().isEmpty())
                return;
            if (!m_synthesizer)
                makeSynthesizer(preferredEngines);
            if (!m_synthesizer)
                return emit consoleLine(unavailableLine.arg(preferredEngines.join(QStringLiteral(", "))));
            m_waitingText = text;
            sayWaitingText();
        },
        Qt::QueuedConnection);
}

void SystemSynthesizer::stop()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_waitingText.reset();
            if (isQuiet() || m_isMuted)
                return;
            // The plugin crashes now and then when it is given a text soon after a stop (it tears
            // its audio output down under the sound server's callbacks): the text plays out
            // unheard, and the next one waits for its end.
            m_isMuted = true;
            m_synthesizer->setVolume(0);
            emit speakingChanged(false);
        },
        Qt::QueuedConnection);
}

QStringList SystemSynthesizer::availableEngines() const
{
    return QTextToSpeech::availableEngines();
}

void SystemSynthesizer::follow(QObject* context, std::function<void(bool speaking)> onSpeaking,
                               std::function<void(const QString& line)> onLine)
{
    connect(this, &SystemSynthesizer::speakingChanged, context, std::move(onSpeaking));
    connect(this, &SystemSynthesizer::consoleLine, context, std::move(onLine));
}

QString SystemSynthesizer::engine() const
{
    std::lock_guard lock(m_engineMutex);
    return m_engine;
}

void SystemSynthesizer::makeSynthesizer(const QStringList& preferredEngines)
{
    const QStringList installed = QTextToSpeech::availableEngines();
    for (const QString& engine : preferredEngines) {
        if (!installed.contains(engine))
            continue;
        auto synthesizer = std::make_unique<QTextToSpeech>(engine);
        if (synthesizer->state() == QTextToSpeech::Error)
            continue;
        chooseVoice(*synthesizer);
        synthesizer->setRate(speakingRate);
        synthesizer->setPitch(pitch);
        connect(synthesizer.get(), &QTextToSpeech::stateChanged, this, &SystemSynthesizer::handleStateChange);
        m_synthesizer = std::move(synthesizer);
        std::lock_guard lock(m_engineMutex);
        m_engine = engine;
        return;
    }
}

void SystemSynthesizer::chooseVoice(QTextToSpeech& synthesizer)
{
    synthesizer.setLocale(voiceLocale);
    const QList<QVoice> voices = synthesizer.availableVoices();
    const auto usEnglish = std::find_if(voices.begin(), voices.end(), [](const QVoice& voice) {
        return voice.locale().language() == voiceLocale.language()
            && voice.locale().territory() == voiceLocale.territory();
    });
    if (usEnglish == voices.end()) {
        emit consoleLine(
            QStringLiteral("⚠️ System voice: no US-English voice in \"%1\", speaking with its default voice")
                .arg(synthesizer.engine()));
        return;
    }
    synthesizer.setVoice(*usEnglish);
}

void SystemSynthesizer::sayWaitingText()
{
    if (!m_waitingText || m_isSayPending || m_synthesizer->state() == QTextToSpeech::Speaking)
        return;
    if (std::exchange(m_isMuted, false))
        m_synthesizer->setVolume(1);
    m_isSayPending = true;
    m_synthesizer->say(*std::exchange(m_waitingText, std::nullopt));
}

void SystemSynthesizer::handleStateChange()
{
    m_isSayPending = false;
    emit speakingChanged(!m_isMuted && m_synthesizer->state() == QTextToSpeech::Speaking);
    if (!m_isEnding)
        return sayWaitingText();
    if (isQuiet())
        m_thread->quit();
}

bool SystemSynthesizer::isQuiet() const
{
    return !m_synthesizer || (!m_isSayPending && m_synthesizer->state() != QTextToSpeech::Speaking);
}

} // namespace kolvi
