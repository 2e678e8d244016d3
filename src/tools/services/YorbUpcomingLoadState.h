#pragma once

namespace kolvi {

// Where the upcoming-events loader stands.
enum class YorbUpcomingLoadState {
    idle, // nothing loaded yet
    loading, // a request is under way
    loaded, // the last request succeeded
    notConnected, // the calendar service is not connected for this user
    failed, // the last attempt failed
};

} // namespace kolvi
