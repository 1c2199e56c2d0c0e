#include "platform/Eintr.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>

namespace {

struct RetryCase {
    const char* label;
    int interruptions;  // calls that fail with EINTR before the last one
    ssize_t last;       // the last call's result
    int lastErrno;      // and its errno when it fails
    ssize_t expected;
    int calls;
};

class RetryOnEintr : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryOnEintr, CallsAgainOnlyWhenInterrupted) {
    const RetryCase& c = GetParam();
    int calls = 0;
    const ssize_t r = platform::retryOnEintr([&]() -> ssize_t {
        ++calls;
        if (calls <= c.interruptions) {
            errno = EINTR;
            return -1;
        }
        errno = c.lastErrno;
        return c.last;
    });
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(calls, c.calls);
    if (r == -1) {
        EXPECT_EQ(errno, c.lastErrno);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryOnEintr,
    testing::Values(RetryCase{"DoneAtOnce", 0, 12, 0, 12, 1},
                    RetryCase{"DoneAfterSignals", 3, 7, 0, 7, 4},
                    RetryCase{"EndOfStream", 1, 0, 0, 0, 2},
                    RetryCase{"OtherErrorReturnsAtOnce", 0, -1, EAGAIN, -1, 1},
                    RetryCase{"OtherErrorAfterSignal", 2, -1, EPIPE, -1, 3},
                    // A success leaves errno as it was: EINTR from an earlier try does not count.
                    RetryCase{"SuccessWithStaleErrno", 0, 5, EINTR, 5, 1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
