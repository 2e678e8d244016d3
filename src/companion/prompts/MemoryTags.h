#pragma once

#include "knowledge/KnowledgeStores.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kolvi {

class YorbActionToastPresenter;

// Carries a reply's memory and resume tags into the stores. The tags stay in the text; the
// spoken-text cut removes them.
class MemoryTags {
public:
    static inline const QString toastIcon = QStringLiteral("brain");
    static inline const QString toastTitle = QStringLiteral("Saved to memory");

    // REMEMBER-APP facts go with the application in front at the press (none: like REMEMBER),
    // FORGET removes, and the last RESUME replaces the saved activity. Returns the toast subtitle
    // when the memory kept a fact; its count takes in the duplicates the memory ignored.
    static std::optional<QString> apply(const QString& reply, const std::optional<QString>& bundleIdentifier,
                                        KnowledgeStores stores);
    // As apply, and shows the saved-to-memory toast afterwards on the presenter's thread, without
    // waiting for it.
    static void applyMemoryTags(const QString& reply, const std::optional<QString>& bundleIdentifier,
                                KnowledgeStores stores, YorbActionToastPresenter& toasts);
    // The fact itself for one, else "N things noted".
    static QString toastSubtitle(const QStringList& savedFacts);
    static void showMemorySavedToast(YorbActionToastPresenter& toasts, const QString& subtitle);
};

} // namespace kolvi
