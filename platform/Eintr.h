// A system call that a signal interrupts (-1 with errno EINTR) is simply made again: the
// signal was not meant for it. `call` takes no arguments and returns the system call's
// result; a call with a deadline works out the time left inside `call`, on every try.
#pragma once

#include <cerrno>

namespace platform {

template <typename Call>
auto retryOnEintr(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

}  // namespace platform
