/*
 * Runs a looping frame timer on a thread of its own. Start hands a Shared state (sink, delays,
 * waiter, stop event and atomic flags) to the thread by shared pointer, and run shows, waits,
 * disposes and advances frames until exit is set. Stop raises exit, wakes the wait and waits with
 * a time-out. A thread that ends in time leaves its state reusable; one that does not keeps its
 * state and the sink, and this object carries on with a fresh state and no sink.
 */
#include "controls/gif/Animation.h"

#include "controls/gif/GifWalker.h"

namespace trawlix::gif {

struct Animation::Shared {
    std::shared_ptr<FrameSink> sink;
    std::vector<uint16_t> delays;
    Waiter waiter;                           // empty: wait on stopEvent
    platform::Event stopEvent{true, false};  // wakes the thread early to stop
    std::atomic<bool> exit{false};
    std::atomic<bool> playing{false};
    // Written by run and read by the control's thread through CurrentFrame, hence atomic.
    std::atomic<size_t> current{0};
};

Animation::Animation(std::shared_ptr<FrameSink> sink, std::vector<uint16_t> delays)
    : m_sink(std::move(sink)), m_delays(std::move(delays)) {
    m_shared = freshShared();
}

Animation::~Animation() {
    Stop();
}

// Copies the settings into a new state; Stop uses it to leave a stuck thread its own state while
// keeping the delays, waiter and frame position.
std::shared_ptr<Animation::Shared> Animation::freshShared() const {
    auto shared = std::make_shared<Shared>();
    shared->sink = m_sink;
    shared->delays = m_delays;
    shared->waiter = m_waiter;
    return shared;
}

void Animation::SetWaiter(Waiter waiter) {
    m_waiter = std::move(waiter);
    // A running thread keeps the waiter already in its state.
    if (!m_thread) {
        m_shared->waiter = m_waiter;
    }
}

bool Animation::Start(size_t first) {
    if (m_thread || m_delays.size() < 2 || !m_sink) {
        return false;
    }
    // A first beyond the frames falls back to 0: with 3 delays, Start(7) begins at frame 0.
    m_shared->current = first < m_delays.size() ? first : 0;
    m_shared->playing = true;
    m_thread = platform::Thread::start([shared = m_shared] {
        run(shared);
        return 0u;
    });
    if (!m_thread) {
        m_shared->playing = false;
        return false;
    }
    return true;
}

void Animation::run(std::shared_ptr<Shared> s) {
    const size_t count = s->delays.size();
    // Undoes the frame that an earlier, stopped run left drawn at current, before it is drawn
    // again.
    s->sink->disposeFrame(s->current);
    while (!s->exit) {
        const size_t index = s->current;
        s->sink->showFrame(index);
        // Exit is checked after the draw and after the wait, so a stop leaves current at the frame
        // on screen, undisposed, where Start(CurrentFrame()) resumes.
        if (s->exit) {
            break;
        }
        const uint32_t ms = frameDelayMs(s->delays[index]);
        if (s->waiter) {
            s->waiter(ms, s->stopEvent);
        } else {
            s->stopEvent.wait(ms);
        }
        if (s->exit) {
            break;
        }
        s->sink->disposeFrame(index);
        size_t next = index + 1;
        // Past the last frame the sink is cleared and play loops: with 3 frames, index 2 gives
        // next 3, so 0.
        if (next >= count) {
            next = 0;
            s->sink->restart();
        }
        s->current = next;
    }
    s->playing = false;
}

bool Animation::Stop(uint32_t timeoutMs) {
    // Cleared at once, so IsPlaying is false even while the thread is still finishing.
    m_shared->playing = false;
    m_shared->exit = true;
    m_shared->stopEvent.set();
    const bool ended = !m_thread || m_thread->wait(timeoutMs);
    // Joined when it has ended; otherwise left behind, with its own reference to the
    // shared state and the sink.
    m_thread.reset();
    const size_t current = m_shared->current;
    if (ended) {
        // The thread has ended, so this state can serve the next Start once the event and flag are
        // cleared.
        m_shared->stopEvent.reset();
        m_shared->exit = false;
    } else {
        // The thread still uses the sink and the old state; with the sink released, every later
        // Start returns false.
        m_sink.reset();
        m_shared = freshShared();
        m_shared->current = current;
    }
    return ended;
}

bool Animation::IsPlaying() const {
    return m_shared->playing;
}

size_t Animation::CurrentFrame() const {
    return m_shared->current;
}

}  // namespace trawlix::gif
