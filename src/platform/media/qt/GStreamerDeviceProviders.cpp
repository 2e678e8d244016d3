#include "platform/media/qt/GStreamerDeviceProviders.h"

#include <glib.h>

#include <dlfcn.h>

#include <mutex>
#include <optional>

namespace kolvi {

namespace {

// The framework's own calls, from the library the backend loads anyway; the program has no build
// dependency on it.
struct Calls {
    void (*init)(int*, char***) = nullptr;
    GList* (*providers)(int minimumRank) = nullptr;
    void (*setRank)(void* feature, guint rank) = nullptr;
    void (*freeList)(GList* features) = nullptr;
};

constexpr int rankNone = 0;

std::optional<Calls> openFramework()
{
    void* library = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    Calls calls;
    bool found = true;
    auto bind = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        found = found && call;
    };
    bind(calls.init, "gst_init");
    bind(calls.providers, "gst_device_provider_factory_list_get_device_providers");
    bind(calls.setRank, "gst_plugin_feature_set_rank");
    bind(calls.freeList, "gst_plugin_feature_list_free");
    return found ? std::optional(calls) : std::nullopt;
}

void switchOffOnce()
{
    const std::optional<Calls> calls = openFramework();
    if (!calls)
        return;
    // The backend's own start later finds the framework started; a watch takes only providers
    // ranked above none.
    calls->init(nullptr, nullptr);
    GList* providers = calls->providers(rankNone);
    for (GList* provider = providers; provider; provider = provider->next)
        calls->setRank(provider->data, rankNone);
    calls->freeList(providers);
}

} // namespace

void GStreamerDeviceProviders::switchOff()
{
    static std::once_flag once;
    std::call_once(once, &switchOffOnce);
}

} // namespace kolvi
