#pragma once

#include <functional>
#include <memory>

namespace kolvi {

// Hands the memory the allocator keeps after large frees back to the system. glibc keeps freed
// chunks in the arena of the thread that freed them and gives them back only from the top of each
// heap, so the full-screen images of a turn, freed across several threads, stay resident long
// after the turn. The trim runs on a worker thread of its own, so the caller never waits for it;
// releases asked for while one waits to run are one.
class FreedMemoryRelease {
public:
    using Work = std::function<void()>;
    using Post = std::function<void(Work)>;

    // trim: what gives the memory back (the allocator's trim of every arena by default); post:
    // where it runs (one worker thread by default).
    explicit FreedMemoryRelease(Work trim = {}, Post post = {});

    void release();

private:
    struct State;
    std::shared_ptr<State> m_state;
    Post m_post;
};

} // namespace kolvi
