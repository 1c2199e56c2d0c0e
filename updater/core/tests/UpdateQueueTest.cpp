/*
 * Writes local and manifest INI files into a temporary folder and checks BuildUpdateQueue's
 * choices: which indices are queued, in what order, and what each entry carries. Versions compare
 * as text after the reader trims surrounding blanks, so a lower remote version or a change of
 * letter case still queues. A zero, missing or negative Number queues nothing, and an absurd count
 * stops at the cap. The last test shows that size and hash travel with their entry and that every
 * listed name is reported.
 */
#include "updater/core/UpdateQueue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace updater {
namespace {

namespace fs = std::filesystem;

struct QueueCase {
    const char* name;
    const char* local;
    const char* manifest;
    std::vector<int> queued;  // manifest indices, in queue order
};

class UpdateQueueTest : public testing::TestWithParam<QueueCase> {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart; create_directories accepts a folder that is
        // already there.
        m_dir = fs::temp_directory_path() / ("queue-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string write(const char* name, const char* text) {
        const std::string path = (m_dir / name).string();
        // Opened in binary mode, so the cases' bare "\n" line ends reach the file unchanged.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path m_dir;
};

TEST_P(UpdateQueueTest, QueuesEveryIndexWhoseVersionsDiffer) {
    const QueueCase& c = GetParam();
    CIniFile local(write("version.ini", c.local));
    CIniFile manifest(write("manifest.ini", c.manifest));
    // No name list is asked for here; only the queue is checked.
    const auto queue = BuildUpdateQueue(local, manifest, "http://h/up");
    ASSERT_EQ(queue.size(), c.queued.size());
    for (size_t i = 0; i < queue.size(); ++i) {
        const std::string n = std::to_string(c.queued[i]);
        // Key, name and URL all follow from the manifest index n, because every case names its
        // files "f<N>".
        EXPECT_EQ(queue[i].strKey, "updatefile" + n + ":Ver");
        EXPECT_EQ(queue[i].strSection, "updatefiles");
        EXPECT_EQ(queue[i].strName, "f" + n);
        EXPECT_EQ(queue[i].strUrl, "http://h/up/f" + n);
    }
}

// In AscendingOrder index 1 matches (1 and 1), so only 0 and 2 queue, lowest first. " 1 " reads as
// "1" and equals the remote value. "1files" reads as 1 by atoi rules. Two missing versions are
// equal and do not queue. Number=11 walks indices 0 to 10, and only index 10 has a version.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateQueueTest,
    testing::Values(
        QueueCase{"LowerRemoteIsFetched",
                  "[updatefiles]\nupdatefile0:Ver=1.0.3\n",
                  "[updatefiles]\nNumber=1\nupdatefile0:Ver=1.0.2\nupdatefile0:Name=f0\n",
                  {0}},
        QueueCase{"LetterCaseCounts",
                  "[updatefiles]\nupdatefile0:Ver=A\n",
                  "[updatefiles]\nNumber=1\nupdatefile0:Ver=a\nupdatefile0:Name=f0\n",
                  {0}},
        QueueCase{"BlanksAroundAreTrimmed",
                  "[updatefiles]\nupdatefile0:Ver= 1 \n",
                  "[updatefiles]\nNumber=1\nupdatefile0:Ver=1\nupdatefile0:Name=f0\n",
                  {}},
        QueueCase{
            "AscendingOrder",
            "[updatefiles]\nupdatefile0:Ver=1\nupdatefile1:Ver=1\nupdatefile2:Ver=1\n",
            "[updatefiles]\nNumber=3\nupdatefile0:Ver=2\nupdatefile0:Name=f0\n"
            "updatefile1:Ver=1\nupdatefile1:Name=f1\nupdatefile2:Ver=2\nupdatefile2:Name=f2\n",
            {0, 2}},
        QueueCase{"NumberZero", "", "[updatefiles]\nNumber=0\nupdatefile0:Ver=1\n", {}},
        QueueCase{"NumberMissing", "", "[updatefiles]\nupdatefile0:Ver=1\n", {}},
        QueueCase{"NumberNegative", "", "[updatefiles]\nNumber=-5\n", {}},
        QueueCase{"NumberLeadingDigits",
                  "",
                  "[updatefiles]\nNumber=1files\nupdatefile0:Ver=1\nupdatefile0:Name=f0\n",
                  {0}},
        QueueCase{"EmptyLocalValueIsQueued",
                  "[updatefiles]\nupdatefile0:Ver=\n",
                  "[updatefiles]\nNumber=1\nupdatefile0:Ver=2\nupdatefile0:Name=f0\n",
                  {0}},
        QueueCase{"BothMissingNotQueued", "", "[updatefiles]\nNumber=1\nupdatefile0:Name=f0\n", {}},
        QueueCase{"RemoteMissingLocalPresent",
                  "[updatefiles]\nupdatefile0:Ver=1\n",
                  "[updatefiles]\nNumber=1\nupdatefile0:Name=f0\n",
                  {0}},
        QueueCase{"TenHasNoLeadingZero",
                  "",
                  "[updatefiles]\nNumber=11\nupdatefile10:Ver=1\nupdatefile10:Name=f10\n",
                  {10}}),
    [](const testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST(UpdateQueue, ManifestAddressAndAbsurdCountIsBounded) {
    EXPECT_EQ(BuildManifestUrl("http://h/up", "version", "ini"), "http://h/up/version.ini");
    // The separators are always added, so empty parts still give "/.".
    EXPECT_EQ(BuildManifestUrl("", "", ""), "/.");

    const fs::path dir = fs::temp_directory_path() / ("queue-big-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A count of 2147483647 is INT_MAX, so without the cap the loop would read that many indices
    // from both files.
    std::ofstream((dir / "m.ini").string()) << "[updatefiles]\nNumber=2147483647\n";
    std::ofstream((dir / "l.ini").string()) << "[updatefiles]\nupdatefile0:Ver=x\n";
    CIniFile local((dir / "l.ini").string());
    CIniFile manifest((dir / "m.ini").string());
    // Only index 0 differs (local x, remote empty); the loop stops at the bound.
    EXPECT_EQ(BuildUpdateQueue(local, manifest, "u").size(), 1u);
    fs::remove_all(dir);
}

TEST(UpdateQueue, SizeAndHashTravelWithTheEntryAndEveryNameIsListed) {
    const fs::path dir = fs::temp_directory_path() / ("queue-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream((dir / "l.ini").string()) << "[updatefiles]\nupdatefile1:Ver=1\n";
    CIniFile local((dir / "l.ini").string());
    // Index 0 is missing locally and is "2" in the manifest, so it queues; index 1 is "1" in both,
    // so it does not, yet its name "b" is still listed. Its hash is written under a lowercase
    // "sha256" key.
    CIniFile manifest((dir / "m.ini").string(),
                      "[updatefiles]\nNumber=2\nupdatefile0:Ver=2\nupdatefile0:Name=a\n"
                      "updatefile0:Size=3\nupdatefile0:sha256=ABCD\n"
                      "updatefile1:Ver=1\nupdatefile1:Name=b\nupdatefile1:Size=9\n");
    std::vector<std::string> names;
    const auto queue = BuildUpdateQueue(local, manifest, "u", &names);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].strSize, "3");
    EXPECT_EQ(queue[0].strSha256, "ABCD");  // key names match in any letter case
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace updater
