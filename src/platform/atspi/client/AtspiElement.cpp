// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "platform/atspi/client/AtspiElement.h"

#include "platform/atspi/AccessibilityBus.h"

#include <QCoreApplication>
#include <QThread>

#include <dlfcn.h>

#include <atomic>

namespace {

// The accessibility thread's own context, on which AT-SPI's messages are dispatched.
std::atomic<GMainContext*> ownContext = nullptr;

// Takes the client's context off its thread's stack of thread-default contexts.
void popOwnContext()
{
    if (GMainContext* own = ownContext.load(); own && g_main_context_get_thread_default() == own)
        g_main_context_pop_thread_default(own);
}

// A thread whose events Qt runs (the GUI thread of a program that talks AT-SPI there, such as a test
// reading the program from outside) has Qt's own context beneath the client's, and Qt takes its
// context off when the thread's event dispatcher goes; GLib wants them taken off in the reverse
// order, so the client's goes first. A thread of our own (the accessibility thread) has nothing
// beneath it.
void popBeforeQtsContext()
{
    QThread* thread = QThread::currentThread();
    if (!thread->eventDispatcher())
        return;
    // Both run on the thread before its dispatcher goes: the application's post routines as it
    // ends, a thread's finished signal as the thread ends.
    if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
        qAddPostRoutine(popOwnContext);
    else
        QObject::connect(thread, &QThread::finished, popOwnContext);
}

} // namespace

// libatspi hooks each connection it opens (to the accessibility bus, and the direct one to each
// application that offers it, opened while handling the answer to some other call) to GLib's global
// default context: the one the GUI thread's event loop runs. The GUI thread would then handle their
// messages (an application's tree going into libatspi's cache, the answers the accessibility thread
// waits for) while the accessibility thread works on the same objects; moving a connection
// afterwards races with a dispatch under way. libatspi makes each hook-up through this exported
// function, which the program's own definition takes the place of: a connection set up on the
// accessibility thread is hooked to that thread's context from the start. Others (a toolkit's own
// accessibility bridge on the GUI thread) go where they ask. In the accessibility library the
// definition takes the place of libatspi's as well: the library comes before libatspi in the order in
// which libatspi's own calls are looked up.
extern "C" __attribute__((visibility("default"))) void
atspi_dbus_connection_setup_with_g_main(DBusConnection* connection, GMainContext* context)
{
    using Setup = void (*)(DBusConnection*, GMainContext*);
    static const auto libraryOwn = reinterpret_cast<Setup>(dlsym(RTLD_NEXT, "atspi_dbus_connection_setup_with_g_main"));
    GMainContext* own = ownContext.load();
    libraryOwn(connection, own && g_main_context_get_thread_default() == own ? own : context);
}

namespace kolvi {

namespace {

// A call waits at most this long for its answer, also from an application that has just started:
// libatspi would wait up to 15 s for one in its first 15 s.
constexpr gint callTimeoutMs = 800;

// Takes a GLib string, frees it and returns its text.
QString takeString(gchar* text)
{
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace

bool AtspiElement::ensureClient()
{
    if (atspi_is_initialized())
        return true;
    // libatspi aborts the program when it cannot reach a bus: look before it connects.
    if (!AccessibilityBus::isAvailable())
        return false;
    // AT-SPI's messages are dispatched by a context of the initialising thread's own, never by the
    // GUI thread's event loop (which runs GLib's default context); the bus connection atspi_init
    // opens is hooked to it already.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    ownContext = context;
    popBeforeQtsContext();
    if (atspi_init() < 0)
        return false;
    atspi_set_main_context(context);
    atspi_set_timeout(callTimeoutMs, 0);
    return true;
}

bool AtspiElement::hasState(AtspiAccessible* accessible, int state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    const bool contains = atspi_state_set_contains(states, AtspiStateType(state));
    g_object_unref(states);
    return contains;
}

AtspiElement::AtspiElement(AtspiAccessible* accessible) : m_accessible(accessible)
{
}

AtspiElement::~AtspiElement()
{
    if (m_accessible)
        g_object_unref(m_accessible);
}

std::optional<QString> AtspiElement::role() const
{
    GError* error = nullptr;
    const AtspiRole atspiRole = atspi_accessible_get_role(m_accessible, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    switch (atspiRole) {
    case ATSPI_ROLE_PASSWORD_TEXT:
        return passwordFieldRole;
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
        return hasState(m_accessible, ATSPI_STATE_MULTI_LINE) ? textAreaRole : textFieldRole;
    case ATSPI_ROLE_COMBO_BOX:
        return comboBoxRole;
    default:
        return takeString(atspi_role_get_name(atspiRole));
    }
}

bool AtspiElement::isPasswordField() const
{
    return atspi_accessible_get_role(m_accessible, nullptr) == ATSPI_ROLE_PASSWORD_TEXT;
}

std::optional<bool> AtspiElement::isEditable() const
{
    // The state set always answers: an element without the editable state says it is not editable.
    return hasState(m_accessible, ATSPI_STATE_EDITABLE);
}

std::optional<QString> AtspiElement::placeholderText() const
{
    GHashTable* attributes = atspi_accessible_get_attributes(m_accessible, nullptr);
    if (!attributes)
        return std::nullopt;
    std::optional<QString> placeholder;
    if (const auto* value = static_cast<const gchar*>(g_hash_table_lookup(attributes, "placeholder-text")))
        placeholder = QString::fromUtf8(value);
    g_hash_table_unref(attributes);
    return placeholder;
}

std::optional<QString> AtspiElement::descriptionText() const
{
    gchar* description = atspi_accessible_get_description(m_accessible, nullptr);
    if (!description)
        return std::nullopt;
    QString text = takeString(description);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool AtspiElement::exposesText() const
{
    AtspiText* text = atspi_accessible_get_text_iface(m_accessible);
    if (!text)
        return false;
    g_object_unref(text);
    return true;
}

bool AtspiElement::exposesEditableText() const
{
    AtspiEditableText* text = atspi_accessible_get_editable_text_iface(m_accessible);
    if (!text)
        return false;
    g_object_unref(text);
    return true;
}

std::optional<QString> AtspiElement::selectedText() const
{
    if (isPasswordField())
        return std::nullopt;
    AtspiText* text = atspi_accessible_get_text_iface(m_accessible);
    if (!text)
        return std::nullopt;
    std::optional<QString> selected;
    if (atspi_text_get_n_selections(text, nullptr) > 0) {
        if (AtspiRange* range = atspi_text_get_selection(text, 0, nullptr)) {
            if (range->end_offset > range->start_offset) {
                if (gchar* chars = atspi_text_get_text(text, range->start_offset, range->end_offset, nullptr))
                    selected = takeString(chars);
            }
            g_free(range);
        }
    }
    g_object_unref(text);
    return selected;
}

} // namespace kolvi
