#include "websearch/BfsQ.h"

namespace trawlix {

BfsQ::BfsQ(int32_t qlimit, const http::Url& seed) : QManager(qlimit) {
    // In the form links are recorded in, so that a link back to the seed is known.
    const http::Url ascii = http::toAsciiForm(seed);
    visited.insert(ascii);
    queue.push_back(ascii);
}

int32_t BfsQ::size() const {
    return static_cast<int32_t>(queue.size());
}

bool BfsQ::isFull() const {
    return static_cast<uint32_t>(qlimit) < static_cast<uint32_t>(size());
}

bool BfsQ::isEmpty() const {
    return queue.empty();
}

http::Url& BfsQ::front() {
    if (queue.empty()) {
        throw QException{kErrorQueueEmpty};
    }
    return queue.front();
}

void BfsQ::pop() {
    if (!queue.empty()) {
        queue.pop_front();
    }
}

void BfsQ::push(const std::string& text, int32_t depth) {
    queue.emplace_back(text, depth);
}

void BfsQ::push(const std::string& text) {
    push(text, 0);
}

void BfsQ::pushFront(const std::string& text, int32_t depth) {
    queue.emplace_front(text, depth);
}

}  // namespace trawlix
