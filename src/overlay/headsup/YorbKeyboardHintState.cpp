/*
 * Keeps what the card shows and tells the view about changes. Each setter ignores an equal value,
 * so no animation restarts for nothing, and stores before signalling because the view's slots read
 * the state back.
 */
#include "overlay/headsup/YorbKeyboardHintState.h"

namespace kolvi {

void YorbKeyboardHintState::setPresented(bool presented)
{
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    emit isPresentedChanged();
}

void YorbKeyboardHintState::setHighlightedKeyIDs(const QSet<QString>& keyIDs)
{
    if (keyIDs == m_highlightedKeyIDs)
        return;
    m_highlightedKeyIDs = keyIDs;
    emit highlightedKeyIDsChanged();
}

void YorbKeyboardHintState::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged();
}

} // namespace kolvi
