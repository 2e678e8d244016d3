/*
 * Turns the memory and resume tags of a reply into calls on the two stores and reports kept facts
 * in a toast. applyMemoryTags runs apply on the calling thread and, if that yields a subtitle,
 * queues the toast to the presenter. Tags are handled kind by kind, not in the order they stand in
 * the reply, so a FORGET acts after the facts of the same reply were added.
 */
#include "companion/prompts/MemoryTags.h"

#include "companion/prompts/ReplyTagGrammar.h"
#include "companion/prompts/ReplyTagParser.h"
#include "ui/YorbActionToastPresenter.h"

#include <QMetaObject>
#include <QWidget> // the presenter header needs the complete type

namespace kolvi {

std::optional<QString> MemoryTags::apply(const QString& reply, const std::optional<QString>& bundleIdentifier,
                                         KnowledgeStores stores)
{
    using G = ReplyTagGrammar;
    QStringList savedFacts;
    bool anyStored = false;
    const auto remember = [&](const QString& fact, const std::optional<QString>& application) {
        // The add stands left of the "or", so one stored fact does not short-circuit the adds that
        // follow.
        anyStored = stores.memory.add(fact, application) || anyStored;
        savedFacts.append(fact);
    };
    for (const QString& fact : ReplyTagParser::extractTagValues(G::rememberAppPrefix, reply))
        remember(fact, bundleIdentifier);
    // No fact is read twice: this prefix has its colon right after REMEMBER, so it does not match
    // a REMEMBER-APP tag.
    for (const QString& fact : ReplyTagParser::extractTagValues(G::rememberPrefix, reply))
        remember(fact, std::nullopt);
    for (const QString& words : ReplyTagParser::extractTagValues(G::forgetPrefix, reply))
        stores.memory.forget(words);
    if (const QStringList resumes = ReplyTagParser::extractTagValues(G::resumePrefix, reply); !resumes.isEmpty())
        stores.session.save(resumes.last(), bundleIdentifier);
    // savedFacts cannot decide this, as it also fills when every add returned false.
    if (!anyStored)
        return std::nullopt;
    return toastSubtitle(savedFacts);
}

void MemoryTags::applyMemoryTags(const QString& reply, const std::optional<QString>& bundleIdentifier,
                                 KnowledgeStores stores, YorbActionToastPresenter& toasts)
{
    const std::optional<QString> subtitle = apply(reply, bundleIdentifier, stores);
    if (!subtitle)
        return;
    // The presenter is the context: a presenter gone by then shows nothing.
    QMetaObject::invokeMethod(
        &toasts, [&toasts, subtitle = *subtitle] { showMemorySavedToast(toasts, subtitle); }, Qt::QueuedConnection);
}

QString MemoryTags::toastSubtitle(const QStringList& savedFacts)
{
    if (savedFacts.size() == 1)
        return savedFacts.first();
    return QString::number(savedFacts.size()) + QStringLiteral(" things noted");
}

void MemoryTags::showMemorySavedToast(YorbActionToastPresenter& toasts, const QString& subtitle)
{
    toasts.show(toastIcon, toastTitle, subtitle);
}

} // namespace kolvi
