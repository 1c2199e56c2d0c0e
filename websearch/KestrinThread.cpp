/*
 * Runs run() on a platform thread started by start, and joins it in join and the destructor. The
 * body's lambda reports 0xFFFFFFFF when run() throws and clears m_running when the body ends.
 */
#include "websearch/KestrinThread.h"

namespace trawlix::Kestrin {

Thread::Thread() = default;

Thread::~Thread() {
    join();
}

bool Thread::start() {
    if (m_thread) {
        return false;
    }
    // Set before the thread exists, so a body that ends at once clears the flag after this line
    // and is never overwritten by it.
    m_running = true;
    m_thread = platform::Thread::start([this] {
        uint32_t code = 0xFFFFFFFFu;
        try {
            code = static_cast<uint32_t>(run());
        } catch (...) {
            // A thread never lets an exception escape; the body has ended either way.
        }
        m_running = false;
        return code;
    });
    if (!m_thread) {
        m_running = false;
        return false;
    }
    return true;
}

bool Thread::wait(uint32_t timeoutMs) {
    return !m_thread || m_thread->wait(timeoutMs);
}

void Thread::join() {
    if (m_thread && !m_thread->isCurrent()) {
        m_thread->wait();
        m_thread.reset();
    }
}

}  // namespace trawlix::Kestrin
