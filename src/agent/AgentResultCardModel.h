/*
 * Gives the views of one card a single set of values to read and signals to redraw on. A new model
 * starts without a result, expanded, in the default accent and not listening, so writing those
 * same values to it emits no signal.
 */
#pragma once

#include "agent/AgentTaskResult.h"

#include <QColor>
#include <QObject>

#include <optional>

namespace kolvi {

// What one result card draws. Its panel controller writes the result, the colour and the size; the
// coordinator marks a follow-up being recorded. Main thread only.
class AgentResultCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<kolvi::AgentTaskResult> result READ result WRITE setResult NOTIFY resultChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY accentColorChanged)
    Q_PROPERTY(
        bool isFollowUpListening READ isFollowUpListening WRITE setFollowUpListening NOTIFY isFollowUpListeningChanged)
public:
    // As 8-bit channels this is about 51, 143, 255. Inline, so the header can define it for every
    // source that includes it.
    static inline const QColor defaultAccentColor = QColor::fromRgbF(0.2f, 0.56f, 1.0f);

    explicit AgentResultCardModel(QObject* parent = nullptr);

    // A reference into the model, not a copy: after the next setResult it reads the new value.
    const std::optional<AgentTaskResult>& result() const { return m_result; }
    void setResult(std::optional<AgentTaskResult> result);
    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);
    QColor accentColor() const { return m_accentColor; }
    void setAccentColor(const QColor& color);
    bool isFollowUpListening() const { return m_isFollowUpListening; }
    void setFollowUpListening(bool listening);

signals:
    void resultChanged();
    void isExpandedChanged();
    void accentColorChanged();
    void isFollowUpListeningChanged();

private:
    std::optional<AgentTaskResult> m_result;
    bool m_isExpanded = true;
    QColor m_accentColor = defaultAccentColor;
    bool m_isFollowUpListening = false;
};

} // namespace kolvi
