// Giving freed memory back to the system. The allocator keeps what a big search freed
// for reuse; after a search the process should shrink to what it still holds.
#pragma once

namespace platform {

// Returns the free parts of the heap to the system where the allocator can.
void returnFreedMemory();

}  // namespace platform
