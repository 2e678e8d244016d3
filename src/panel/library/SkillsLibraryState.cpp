/*
 * Keeps what the window shows and runs its requests as coroutines; changed fields are announced by
 * a signal, and the views read them back through the getters. A load asks for the library and then
 * for the review queue, and counters copied before the first wait tell whether an answer still
 * applies when it arrives. Browsing and reviewing share one selected id, which is looked up in
 * whichever list is visible. When ifOwnerLives yields nothing, the coroutine returns without
 * touching a member.
 */
#include "panel/library/SkillsLibraryState.h"

#include "core/AuthManager.h"
#include "knowledge/YorbSkillStore.h"
#include "platform/OwnerLives.h"

#include <algorithm>

namespace kolvi {

namespace {

std::optional<QString> userID(const AuthManager& authManager)
{
    const std::optional<AuthUser>& user = authManager.currentUser();
    return user ? std::optional(user->id) : std::nullopt;
}

// The server looked at the user's token and turned the queue down (as opposed to no answer).
bool isRefusal(const Error& error)
{
    return error.domain == YorbSkillCatalog::domain && error.code == YorbSkillCatalog::userAuthenticationRequired;
}

} // namespace

// The account present now becomes the base for followUser, so a first signal that brings the same
// id changes nothing.
SkillsLibraryState::SkillsLibraryState(QString workerBaseURL, AuthManager& authManager, YorbSkillStore& store,
                                       Clock& clock, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
    , m_store(store)
    , m_catalog(std::move(workerBaseURL), authManager, store, clock)
    , m_userID(userID(authManager))
{
    connect(&authManager, &AuthManager::currentUserChanged, this, &SkillsLibraryState::followUser);
}

void SkillsLibraryState::setLoading(bool loading)
{
    m_loading = loading;
    emit libraryChanged();
}

QCoro::Task<> SkillsLibraryState::load()
{
    // If load 1 still waits when Retry starts load 2, the counter reads 2 while load 1 holds 1.
    // Load 1 then leaves without writing its library or ending the loading state, which by then
    // belongs to load 2.
    const quint64 generation = ++m_loadGeneration;
    const quint64 userGeneration = m_userGeneration;
    m_errorText.reset();
    setLoading(true);

    const auto library = co_await ifOwnerLives(this, m_catalog.fetchSkills());
    if (!library || generation != m_loadGeneration)
        co_return;
    const bool hadSelection = m_selectedID.has_value();
    if (library->isSuccess()) {
        m_items = library->value();
        refreshInstalledIDs();
        // Only a state with no selection gets one here. An id chosen earlier is kept even if the
        // new library lacks it; selectedSkill then falls back to the first visible skill.
        if (!m_selectedID && !m_items.isEmpty())
            m_selectedID = m_items.first().id;
    } else {
        m_errorText = loadFailedText;
    }
    setLoading(false);
    if (hadSelection != m_selectedID.has_value())
        emit selectionChanged();

    // The queue is requested even after the library failed. Loading has already ended, so a slow
    // queue does not hold back the list.
    const auto pending = co_await ifOwnerLives(this, m_catalog.fetchPending());
    // A queue asked for with another account's token, or by an older load, is not this one's.
    if (!pending || generation != m_loadGeneration || userGeneration != m_userGeneration)
        co_return;
    applyPending(*pending);
}

// Any successful answer makes the user a moderator, even with an empty queue. A failure that is no
// refusal leaves role and queue alone, so a lost connection does not throw a moderator out of
// review mode.
void SkillsLibraryState::applyPending(const Result<QList<CatalogSkill>>& pending)
{
    if (pending.isSuccess()) {
        m_isAdmin = true;
        m_pendingItems = pending.value();
        emit reviewChanged();
    } else if (pending.isFailure() && isRefusal(pending.error())) {
        resetModeration();
    }
}

void SkillsLibraryState::resetModeration()
{
    // With nothing to undo there is no signal, which spares the views a rebuild when an ordinary
    // user is refused.
    if (!m_isAdmin && m_pendingItems.isEmpty() && !m_reviewMode)
        return;
    // In review mode the selected id was chosen from the queue and goes with it; in browse mode it
    // belongs to the library and stays.
    const bool wasReviewing = m_reviewMode;
    m_isAdmin = false;
    m_pendingItems.clear();
    m_reviewMode = false;
    if (wasReviewing)
        m_selectedID.reset();
    emit reviewChanged();
    if (wasReviewing)
        emit selectionChanged();
}

void SkillsLibraryState::followUser()
{
    const std::optional<QString> current = userID(m_authManager);
    if (current == m_userID)
        return;
    m_userID = current;
    // Makes load drop a queue answer still under way. A count catches what comparing ids would
    // miss: signing out and back in as the same user ends on the same id but adds two.
    ++m_userGeneration;
    resetModeration();
}

void SkillsLibraryState::refreshInstalledIDs()
{
    m_installedRemoteIDs.clear();
    for (const YorbSkill& skill : m_store.skills()) {
        if (skill.remoteID)
            m_installedRemoteIDs.insert(*skill.remoteID);
    }
    emit installedChanged();
}

void SkillsLibraryState::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit filterChanged();
}

void SkillsLibraryState::setCategory(const QString& category)
{
    if (category == m_category)
        return;
    m_category = category;
    emit filterChanged();
}

// Both tests must pass; allCategories switches off the first and an empty search text the second.
// The library's order is kept.
QList<CatalogSkill> SkillsLibraryState::filteredItems() const
{
    QList<CatalogSkill> shown;
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(shown), [this](const CatalogSkill& skill) {
        const bool inCategory = m_category == YorbSkillCatalog::allCategories || m_category == skill.category;
        return inCategory && (m_searchText.isEmpty() || skill.name.contains(m_searchText, Qt::CaseInsensitive));
    });
    return shown;
}

QList<CatalogSkill> SkillsLibraryState::visibleItems() const
{
    if (m_reviewMode)
        return m_pendingItems;
    // An earlier load's skills stay for later but are not shown beside the error, nor offered to add.
    return m_errorText ? QList<CatalogSkill>() : filteredItems();
}

void SkillsLibraryState::select(const QString& id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    emit selectionChanged();
}

// The fallback is not written to m_selectedID. With B chosen among A, B and C, a search that
// leaves A and C gives A, and clearing the search gives B again.
std::optional<CatalogSkill> SkillsLibraryState::selectedSkill() const
{
    const QList<CatalogSkill> visible = visibleItems();
    const auto chosen = std::find_if(visible.begin(), visible.end(),
                                     [this](const CatalogSkill& skill) { return skill.id == m_selectedID; });
    if (chosen != visible.end())
        return *chosen;
    return visible.isEmpty() ? std::nullopt : std::optional(visible.first());
}

void SkillsLibraryState::installSkill(const CatalogSkill& skill)
{
    const Result<YorbSkill> installed = m_catalog.install(skill);
    if (installed.isSuccess()) {
        m_installedRemoteIDs.insert(skill.id);
        m_installFailure.reset();
    } else {
        const Error& error = installed.error();
        m_installFailure = std::pair(skill.id, error.userMessage.value_or(error.description));
    }
    emit installedChanged();
}

std::optional<QString> SkillsLibraryState::installError(const CatalogSkill& skill) const
{
    if (!m_installFailure || m_installFailure->first != skill.id)
        return std::nullopt;
    return m_installFailure->second;
}

void SkillsLibraryState::toggleReviewMode()
{
    m_reviewMode = !m_reviewMode;
    // The id was chosen in the list being left, so the other list starts from its first skill.
    m_selectedID.reset();
    emit reviewChanged();
    emit selectionChanged();
}

// Takes the skill by value: a reference could dangle once the queue changes during a wait.
QCoro::Task<> SkillsLibraryState::moderate(CatalogSkill skill, bool approve)
{
    if (m_moderatingID)
        co_return;
    // Set before the first wait, so it also serves as the lock; after an approval it is held until
    // the library reload has answered.
    m_moderatingID = skill.id;
    emit moderationChanged();
    QCoro::Task<Result<>> request = m_catalog.moderate(skill.id, approve);
    const auto moderated = co_await ifOwnerLives(this, std::move(request));
    if (!moderated)
        co_return;
    if (moderated->isSuccess()) {
        m_pendingItems.removeIf([&skill](const CatalogSkill& pending) { return pending.id == skill.id; });
        // Moves on only if the moderated skill is still selected: with A, B and C queued,
        // approving A selects B, but a moderator who has meanwhile clicked C stays on C.
        if (m_selectedID == skill.id) {
            m_selectedID = m_pendingItems.isEmpty() ? std::nullopt : std::optional(m_pendingItems.first().id);
            emit selectionChanged();
        }
        emit reviewChanged();
        if (approve) {
            const auto library = co_await ifOwnerLives(this, m_catalog.fetchSkills());
            if (!library)
                co_return;
            // A failed reload keeps the present items and sets no error, since the approval itself
            // went through.
            if (library->isSuccess()) {
                m_items = library->value();
                emit libraryChanged();
            }
        }
    }
    m_moderatingID.reset();
    emit moderationChanged();
}

void SkillsLibraryState::setPublishFields(const PublishFields& fields)
{
    if (fields == m_publishFields)
        return;
    m_publishFields = fields;
    emit publishChanged();
}

// Clears the last error and the thanks flag too, so a new form does not open on an old outcome.
void SkillsLibraryState::openPublishForm()
{
    m_publishFields = PublishFields{};
    m_publishError.reset();
    m_publishSubmitted = false;
    m_showPublish = true;
    emit publishChanged();
}

bool SkillsLibraryState::canSubmitPublish() const
{
    return !m_publishFields.name.trimmed().isEmpty() && !m_publishFields.instructions.trimmed().isEmpty();
}

QCoro::Task<> SkillsLibraryState::submitPublish()
{
    if (!canSubmitPublish() || m_publishing)
        co_return;
    m_publishing = true;
    m_publishError.reset();
    emit publishChanged();
    // The draft holds the texts as they were when the submission started.
    YorbSkillCatalog::PublishDraft draft{m_publishFields.name,      m_publishFields.summary,
                                         m_publishFields.whenToUse, m_publishFields.instructions,
                                         m_publishFields.category,  publishedIcon};
    QCoro::Task<Result<>> request = m_catalog.publish(std::move(draft));
    const auto published = co_await ifOwnerLives(this, std::move(request));
    if (!published)
        co_return;
    // Neither branch clears the fields, so after a failure the same texts can be submitted again.
    if (published->isSuccess())
        m_publishSubmitted = true;
    else
        m_publishError = publishFailedText;
    m_publishing = false;
    emit publishChanged();
}

void SkillsLibraryState::dismissPublishForm()
{
    if (!m_publishing)
        closePublishForm();
}

void SkillsLibraryState::closePublishForm()
{
    m_showPublish = false;
    emit publishChanged();
}

} // namespace kolvi
