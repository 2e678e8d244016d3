/*
 * Answers prompt and resume queries with empty text and ignores what it is told to forget or save,
 * so one stateless object can serve as several stores.
 */
#include "knowledge/EmptyKnowledge.h"

namespace kolvi {

EmptyKnowledge& EmptyKnowledge::shared()
{
    static EmptyKnowledge instance;
    return instance;
}

QString EmptyKnowledge::promptBlock(const std::optional<QString>&) const
{
    return {};
}

void EmptyKnowledge::add(const QString&, const std::optional<QString>&) {}

void EmptyKnowledge::forget(const QString&) {}

void EmptyKnowledge::save(const QString&, const std::optional<QString>&) {}

} // namespace kolvi
