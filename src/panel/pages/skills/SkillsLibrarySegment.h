#pragma once

#include "knowledge/CatalogSkill.h"
#include "knowledge/YorbSkillCatalog.h"
#include "platform/Result.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace kolvi {

class CapsuleButton;
class LibraryCard;
class SkillLibrary;

// The "Library" half of the skills page: category chips over the online library's skills of the
// chosen category, as cards that install a skill with one click. It shows, in this order of
// precedence, a spinner while a load runs, the failure with "Retry", "No skills in the Library
// yet.", or the cards. Loads may overlap: only the newest one's result is shown.
class SkillsLibrarySegment : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, empty, list };
    static inline const QString loadFailed =
        QStringLiteral("Couldn't load the Library. Check your connection and try again.");

    SkillsLibrarySegment(SkillLibrary& library, Clock& clock, QWidget* parent = nullptr);

    // Loads the chosen category's skills; the items shown so far stay until it succeeds.
    void loadLibrary();
    // Switches to the category and loads it; the category already chosen loads nothing.
    void selectCategory(const QString& category);
    // The cards whose library id is among these read "Added".
    void setInstalledRemoteIDs(const QSet<QString>& ids);

    const QList<CatalogSkill>& items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const QString& category() const { return m_category; }
    View view() const;
    QList<CapsuleButton*> chips() const { return m_chips; }
    QList<LibraryCard*> cards() const;
    CapsuleButton* retryButton() const { return m_retry; }

signals:
    // A load succeeded: the installed skills may have changed meanwhile.
    void loaded();
    void installClicked(const CatalogSkill& skill);

private:
    QWidget* makeChipRow();
    QWidget* makeErrorView();
    void finishLoad(int load, const Result<QList<CatalogSkill>>& result);
    void showCards();
    void refreshChips();
    void refreshView();

    SkillLibrary& m_library;
    QList<CatalogSkill> m_items;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_category = YorbSkillCatalog::allCategories;
    QSet<QString> m_installedRemoteIDs;
    // Numbers the loads; only the newest may change what shows.
    int m_newestLoad = 0;
    QList<CapsuleButton*> m_chips;
    QStackedWidget* m_views;
    QLabel* m_errorText = nullptr;
    CapsuleButton* m_retry = nullptr;
    QVBoxLayout* m_cardList = nullptr;
};

} // namespace kolvi
