// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "platform/atspi/client/AtspiUiApplications.h"

#include "platform/atspi/client/AtspiElement.h"
#include "platform/atspi/client/AtspiUiElement.h"

#include <QCoreApplication>

namespace kolvi {

namespace {

bool hasActiveWindow(AtspiAccessible* application)
{
    bool active = false;
    const gint count = atspi_accessible_get_child_count(application, nullptr);
    for (gint i = 0; i < count && !active; ++i) {
        if (AtspiAccessible* window = atspi_accessible_get_child_at_index(application, i, nullptr)) {
            active = AtspiElement::hasState(window, ATSPI_STATE_ACTIVE);
            g_object_unref(window);
        }
    }
    return active;
}

// The applications on the bus in the desktop's order, this process's own left out: walking our own
// tree from here would wait on the thread that serves it.
template <typename Keep> std::vector<UiApplications::Application> applications(Keep keep)
{
    std::vector<UiApplications::Application> result;
    if (!AtspiElement::ensureClient())
        return result;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return result;
    const long long ownPid = QCoreApplication::applicationPid();
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!application)
            continue;
        const long long pid = atspi_accessible_get_process_id(application, nullptr);
        if (pid == ownPid || !keep(application)) {
            g_object_unref(application);
            continue;
        }
        gchar* name = atspi_accessible_get_name(application, nullptr);
        result.push_back({QString::fromUtf8(name), pid, std::make_unique<AtspiUiElement>(application)});
        g_free(name);
    }
    g_object_unref(desktop);
    return result;
}

} // namespace

std::vector<UiApplications::Application> AtspiUiApplications::running()
{
    return applications([](AtspiAccessible*) { return true; });
}

std::optional<UiApplications::Application> AtspiUiApplications::frontmost()
{
    std::vector<Application> active = applications(hasActiveWindow);
    if (active.empty())
        return std::nullopt;
    return std::move(active.front());
}

} // namespace kolvi
