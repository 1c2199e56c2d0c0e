#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

namespace testsupport {

std::string sourceDir() {
    return TRAWLIX_TEST_SOURCE_DIR;
}
std::string binaryDir() {
    return TRAWLIX_TEST_BINARY_DIR;
}
std::string programDir() {
    return TRAWLIX_TEST_PROGRAM_DIR;
}

namespace {

std::mutex g_scratchLock;
std::vector<std::filesystem::path> g_scratchDirs;  // guarded by g_scratchLock

// Scratch folders go when the test process passed; after a failure they stay for
// looking at, and the process says where they are.
class ScratchCleaner : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& unitTest) override {
        std::lock_guard lock(g_scratchLock);
        for (const auto& dir : g_scratchDirs) {
            if (unitTest.Passed()) {
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            } else if (std::filesystem::exists(dir)) {
                std::fprintf(stderr, "scratch folder kept for a failed test: %s\n", dir.c_str());
            }
        }
        g_scratchDirs.clear();
    }
};

// Linked into every test binary that makes scratch folders, so each cleans up after itself.
const bool g_cleanerInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
    return true;
}();

}  // namespace

std::string scratchDir(const std::string& name) {
    namespace fs = std::filesystem;
    // ctest runs test cases of one fixture in parallel processes: keep them apart.
    // A parameterised test's name holds a '/': keep the folder one level deep, so that
    // removing it leaves nothing behind.
    std::string leaf = name + "-" + std::to_string(getpid());
    std::replace(leaf.begin(), leaf.end(), '/', '_');
    const fs::path dir = fs::path(binaryDir()) / "test-scratch" / leaf;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::lock_guard lock(g_scratchLock);
    g_scratchDirs.push_back(dir);
    return dir.string();
}

}  // namespace testsupport
