/*
 * Keeps one list of PulseAudio client functions and turns it into a table of function pointers.
 * KOLVI_PULSE_CALLS applies the macro it is given to each name in turn, so the struct below
 * declares its members from the same list that QtMediaBackends::pulse() fills them from, and the
 * two can't drift apart. A new call needs only one more line in the list, and each line but the
 * last must end in a backslash to stay part of the macro. Code that calls through the table names
 * no client function itself, so it needs the header but no link to the client library.
 */
#pragma once

#include <pulse/pulseaudio.h>

// The calls of the sound server's client library the program makes itself.
#define KOLVI_PULSE_CALLS(X)                                                                                           \
    X(pa_context_connect)                                                                                              \
    X(pa_context_disconnect)                                                                                           \
    X(pa_context_errno)                                                                                                \
    X(pa_context_get_state)                                                                                            \
    X(pa_context_new)                                                                                                  \
    X(pa_context_set_state_callback)                                                                                   \
    X(pa_context_unref)                                                                                                \
    X(pa_mainloop_dispatch)                                                                                            \
    X(pa_mainloop_free)                                                                                                \
    X(pa_mainloop_get_api)                                                                                             \
    X(pa_mainloop_new)                                                                                                 \
    X(pa_mainloop_poll)                                                                                                \
    X(pa_mainloop_prepare)                                                                                             \
    X(pa_stream_connect_record)                                                                                        \
    X(pa_stream_disconnect)                                                                                            \
    X(pa_stream_drop)                                                                                                  \
    X(pa_stream_get_context)                                                                                           \
    X(pa_stream_get_state)                                                                                             \
    X(pa_stream_new)                                                                                                   \
    X(pa_stream_peek)                                                                                                  \
    X(pa_stream_readable_size)                                                                                         \
    X(pa_stream_set_read_callback)                                                                                     \
    X(pa_stream_set_state_callback)                                                                                    \
    X(pa_stream_unref)                                                                                                 \
    X(pa_strerror)                                                                                                     \
    X(pa_threaded_mainloop_free)                                                                                       \
    X(pa_threaded_mainloop_get_api)                                                                                    \
    X(pa_threaded_mainloop_lock)                                                                                       \
    X(pa_threaded_mainloop_new)                                                                                        \
    X(pa_threaded_mainloop_start)                                                                                      \
    X(pa_threaded_mainloop_stop)                                                                                       \
    X(pa_threaded_mainloop_unlock)

namespace kolvi {

// Those calls, found in the media library, which brings the client library with it.
struct PulseCalls {
    // The argument names a function and a member: in parentheses it would name neither.
    // NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KOLVI_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    // Expands to one pointer for each listed call: X(pa_strerror) becomes a member pa_strerror of
    // type decltype(&::pa_strerror), starting as nullptr. The type comes straight from the
    // PulseAudio header, so a call through the table is checked like a direct one. The operand of
    // decltype is never evaluated, so declaring the struct refers to no symbol of the client
    // library. The leading :: is needed because member and function share a name, and the
    // unqualified one would clash with the member being declared. A table made on its own holds
    // only nulls and must be filled before use, as pulse() does.
    KOLVI_PULSE_CALLS(KOLVI_PULSE_MEMBER)
#undef KOLVI_PULSE_MEMBER
};

} // namespace kolvi
