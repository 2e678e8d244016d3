#pragma once

#include "knowledge/CatalogSkill.h"
#include "knowledge/YorbSkillCatalog.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <optional>

namespace kolvi {

class AuthManager;
class YorbSkillStore;

// What the Skills Library window shows and does: the library as last loaded, the search, category
// and selection, the installed skills, the review queue of moderators and the publish form. Views
// read it and call its operations. Main thread only; the state lives as long as the window.
class SkillsLibraryState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY libraryChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY filterChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY reviewChanged)
    Q_PROPERTY(bool reviewMode READ reviewMode NOTIFY reviewChanged)
    Q_PROPERTY(bool showPublish READ showPublish NOTIFY publishChanged)
    Q_PROPERTY(bool publishing READ publishing NOTIFY publishChanged)
    Q_PROPERTY(bool publishSubmitted READ publishSubmitted NOTIFY publishChanged)
public:
    static inline const QString loadFailedText =
        QStringLiteral("Couldn't load the Library. Check your connection and try again.");
    static inline const QString publishFailedText = QStringLiteral("Couldn't publish. Please try again.");
    // Every published skill wears this symbol; the form offers no choice.
    static inline const QString publishedIcon = QStringLiteral("wand.and.stars");

    // The texts of the publish form.
    struct PublishFields {
        QString name;
        QString summary;
        QString whenToUse;
        QString instructions;
        QString category = YorbSkillCatalog::categories.first();
        friend bool operator==(const PublishFields&, const PublishFields&) = default;
    };

    SkillsLibraryState(QString workerBaseURL, AuthManager& authManager, YorbSkillStore& store, Clock& clock,
                       QObject* parent = nullptr);

    // The library. Only the newest load's outcome is shown; an older one that ends later is dropped.
    const QList<CatalogSkill>& items() const { return m_items; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    // Loads the library, then the review queue; ends when both have answered.
    QCoro::Task<> load();

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString category() const { return m_category; }
    void setCategory(const QString& category);
    // The library of the chosen category whose names hold the search text, whatever its case.
    QList<CatalogSkill> filteredItems() const;
    // The queue in review mode, else the filtered library (nothing while a failed load's error stands).
    QList<CatalogSkill> visibleItems() const;

    const std::optional<QString>& selectedID() const { return m_selectedID; }
    void select(const QString& id);
    // The chosen skill when the visible list holds it, else the list's first, else none.
    std::optional<CatalogSkill> selectedSkill() const;

    bool isInstalled(const CatalogSkill& skill) const { return m_installedRemoteIDs.contains(skill.id); }
    // A skill the skills file can't take stays uninstalled, and its detail says why.
    void installSkill(const CatalogSkill& skill);
    // Why the last attempt to install this skill failed; none once another install has worked.
    std::optional<QString> installError(const CatalogSkill& skill) const;

    // Moderators only: the server answered the review-queue request. Reset when the signed-in
    // user changes or the server refuses the queue, so no account sees another's queue.
    bool isAdmin() const { return m_isAdmin; }
    const QList<CatalogSkill>& pendingItems() const { return m_pendingItems; }
    bool reviewMode() const { return m_reviewMode; }
    const std::optional<QString>& moderatingID() const { return m_moderatingID; }
    void toggleReviewMode();
    // Ignored while any moderation runs. A failure keeps the skill queued; an approval reloads the library.
    QCoro::Task<> moderate(CatalogSkill skill, bool approve);

    bool showPublish() const { return m_showPublish; }
    const PublishFields& publishFields() const { return m_publishFields; }
    void setPublishFields(const PublishFields& fields);
    bool publishing() const { return m_publishing; }
    const std::optional<QString>& publishError() const { return m_publishError; }
    bool publishSubmitted() const { return m_publishSubmitted; }
    // Empties the form, "General" chosen, and shows it.
    void openPublishForm();
    // A name and instructions that are more than white space.
    bool canSubmitPublish() const;
    QCoro::Task<> submitPublish();
    // The backdrop and the close button: ignored while a submission runs.
    void dismissPublishForm();
    // The thanks state's Done.
    void closePublishForm();

signals:
    // items, loading, errorText.
    void libraryChanged();
    void filterChanged();
    void selectionChanged();
    void installedChanged();
    // isAdmin, pendingItems, reviewMode.
    void reviewChanged();
    void moderationChanged();
    void publishChanged();

private:
    void applyPending(const Result<QList<CatalogSkill>>& pending);
    void refreshInstalledIDs();
    void resetModeration();
    void followUser();
    void setLoading(bool loading);

    AuthManager& m_authManager;
    YorbSkillStore& m_store;
    YorbSkillCatalog m_catalog;

    QList<CatalogSkill> m_items;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    // Counts loads started, so a load knows whether a newer one has begun.
    quint64 m_loadGeneration = 0;
    QString m_searchText;
    QString m_category = YorbSkillCatalog::allCategories;
    std::optional<QString> m_selectedID;
    QSet<QString> m_installedRemoteIDs;
    // The library id of the skill whose install failed last, and why.
    std::optional<std::pair<QString, QString>> m_installFailure;

    bool m_isAdmin = false;
    QList<CatalogSkill> m_pendingItems;
    bool m_reviewMode = false;
    std::optional<QString> m_moderatingID;
    // The signed-in user the review queue belongs to, and a count of the changes of user.
    std::optional<QString> m_userID;
    quint64 m_userGeneration = 0;

    bool m_showPublish = false;
    PublishFields m_publishFields;
    bool m_publishing = false;
    std::optional<QString> m_publishError;
    bool m_publishSubmitted = false;
};

} // namespace kolvi
