/*
 * Stands in for the companion's home state with plain public fields behind the getters. The
 * setters store the new value first and then emit the matching signal, so a listener that reads
 * back sees the new state. Requests from a page end in counters or in the transcript list and,
 * apart from the cursor colour and the screen content request, change no state.
 */
#pragma once

#include "panel/PanelHomeState.h"

#include <QStringList>

namespace kolvi::test {

// The companion as the home pages see it: every value settable, every request recorded.
class FakeHomeState : public PanelHomeState {
public:
    bool hasMicrophonePermission() const override { return microphone; }
    bool hasAccessibilityPermission() const override { return accessibility; }
    bool hasScreenRecordingPermission() const override { return screenRecording; }
    bool hasScreenContentPermission() const override { return screenContent; }
    bool isRequestingScreenContent() const override { return requestingScreenContent; }
    CompanionVoiceState voiceState() const override { return state; }
    bool isOverlayVisible() const override { return overlayVisible; }
    YorbCursorColor cursorColor() const override { return color; }
    std::optional<QString> resumableActivitySummary() const override { return resumableSummary; }

    void setCursorColor(YorbCursorColor chosen) override
    {
        color = chosen;
        emit cursorColorChanged();
    }
    void requestScreenContentPermission() override
    {
        // The request stays open: nothing here grants the permission or clears the flag, not even
        // setPermissions. A test that wants the request finished sets requestingScreenContent
        // itself.
        ++screenContentRequests;
        requestingScreenContent = true;
        emit isRequestingScreenContentChanged();
    }
    void triggerOnboarding() override { ++onboardings; }
    void startAskBarDictation() override { ++dictationStarts; }
    void stopAskBarDictation() override { ++dictationStops; }
    void handleTranscript(const QString& text) override { transcripts.append(text); }
    void quitApplication() override { ++quits; }

    // All four permissions at once, or each as given.
    void setPermissions(bool mic, bool access, bool recording, bool content)
    {
        microphone = mic;
        accessibility = access;
        screenRecording = recording;
        screenContent = content;
        // One signal covers all four values, sent after the last is stored, so no listener sees a
        // half-updated set.
        emit permissionsChanged();
    }
    void setVoiceState(CompanionVoiceState newState)
    {
        state = newState;
        emit voiceStateChanged();
    }
    void setOverlayVisible(bool visible)
    {
        overlayVisible = visible;
        emit isOverlayVisibleChanged();
    }

    // The defaults describe a companion that is fully set up, with every permission granted; a
    // test takes away what it needs missing.
    bool microphone = true;
    bool accessibility = true;
    bool screenRecording = true;
    bool screenContent = true;
    bool requestingScreenContent = false;
    CompanionVoiceState state = CompanionVoiceState::idle;
    bool overlayVisible = true;
    YorbCursorColor color;
    // There is no setter and no signal for this value, so it should be set before the page under
    // test reads it.
    std::optional<QString> resumableSummary;

    int screenContentRequests = 0;
    int onboardings = 0;
    int dictationStarts = 0;
    int dictationStops = 0;
    QStringList transcripts;
    int quits = 0;
};

} // namespace kolvi::test
