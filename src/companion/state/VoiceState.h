#pragma once

#include "overlay/windows/CompanionVoiceState.h"

#include <QObject>
#include <QString>

#include <optional>

namespace kolvi {

class YorbDebugLog;

// Where the companion is in a turn, shared by every part of the turn that moves it on or reads it.
// The coordinator publishes it; the parts hold this object rather than a getter and a setter each.
class VoiceState : public QObject {
    Q_OBJECT
public:
    explicit VoiceState(YorbDebugLog& log, CompanionVoiceState initial = CompanionVoiceState::idle,
                        QObject* parent = nullptr);

    CompanionVoiceState state() const { return m_state; }
    // Logs every change; leaving processing drops the deep-thinking label. Coming to rest while the
    // system voice speaks (a turn's answer or apology, which nothing waits for) stays responding
    // until the voice is done.
    void setState(CompanionVoiceState state);
    void setSystemVoiceSpeaking(bool speaking);
    // Shown while the companion thinks; it lasts until the state moves on.
    std::optional<QString> deepThinkingLabel() const { return m_deepThinkingLabel; }
    void setDeepThinkingLabel(std::optional<QString> label);

signals:
    void stateChanged(kolvi::CompanionVoiceState state);
    void deepThinkingLabelChanged();

private:
    YorbDebugLog& m_log;
    CompanionVoiceState m_state;
    bool m_isSystemVoiceSpeaking = false;
    // Responding only until the system voice is done.
    bool m_isRestDeferred = false;
    std::optional<QString> m_deepThinkingLabel;
};

} // namespace kolvi
