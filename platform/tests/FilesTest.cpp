/*
 * Tests the platform file helpers against a scratch folder. The helpers cover a replacement file
 * that changes its target only when committed, the owner read-only check, making and removing
 * folders, and rewriting a file in place. Small local helpers read and write whole files, read
 * permission bits and count folder entries, so each test can check both contents and any
 * leftovers. FilesTest gives every test a folder and a target with a non-ASCII name, and the
 * parameterized suites inherit it. FileSizeLimit lowers RLIMIT_FSIZE for one scope to make writes
 * fail, then restores it.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/IniProfile.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    // Binary mode keeps bytes exact, so comparisons see CR and NUL bytes as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeAll(const std::string& path, const std::string& text) {
    // Truncation stops a shorter text from leaving the old tail; the temporary stream closes at
    // the end of the statement, so the file is complete before the next line reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Masks off the file type bits and keeps only permission, setuid, setgid and sticky bits, so
    // results compare directly with literals such as 0640.
    return st.st_mode & 07777;
}

// Used to prove that no temporary file is left beside the target; the tests expect 1, the target
// alone.
size_t entriesIn(const std::string& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

class FilesTest : public testing::Test {
protected:
    std::string m_dir = testsupport::scratchDir("files");
    // Declared after m_dir because members initialize in declaration order and this one reads
    // m_dir; the Korean name puts multibyte UTF-8 in every path.
    std::string m_target = m_dir + "/설정.ini";
};

TEST_F(FilesTest, ReplacementTakesEffectOnlyWhenCommitted) {
    writeAll(m_target, "old");
    {
        platform::FileReplacement file(m_target);
        ASSERT_TRUE(file.isOpen());
        // Writes go through the raw descriptor to the temporary file, so the target still reads
        // "old" until commit.
        ASSERT_EQ(::write(file.fd(), "half", 4), 4);
        EXPECT_EQ(readAll(m_target), "old");
    }  // given up: nothing changes, nothing is left beside it
    EXPECT_EQ(readAll(m_target), "old");
    EXPECT_EQ(entriesIn(m_dir), 1u);

    platform::FileReplacement file(m_target);
    ASSERT_TRUE(file.isOpen());
    ASSERT_EQ(::write(file.fd(), "new", 3), 3);
    ASSERT_TRUE(file.commit(0640));
    // A second commit on the same object returns false; the first one has already moved the file
    // into place.
    EXPECT_FALSE(file.commit(0640));
    EXPECT_EQ(readAll(m_target), "new");
    // The mode passed to commit is the mode the target ends up with.
    EXPECT_EQ(modeOf(m_target), 0640u);
    EXPECT_EQ(entriesIn(m_dir), 1u);
}

TEST_F(FilesTest, ReplacementOfANameAtTheLimitFits) {
    // 85 three-byte characters: 255 bytes, the usual limit; the temporary name is cut
    // on a character boundary.
    std::string name;
    for (int i = 0; i < 85; ++i) {
        name += "가";
    }
    const std::string target = m_dir + "/" + name;
    platform::FileReplacement file(target);
    ASSERT_TRUE(file.isOpen());
    // Only the last path component is checked, because the 255-byte limit applies to each name on
    // its own.
    const std::string tempName = fs::path(file.tempPath()).filename().string();
    EXPECT_TRUE(tempName.starts_with(platform::replacementPrefix(m_dir, name)));
    EXPECT_LE(tempName.size(), 255u);
    EXPECT_TRUE(file.commit(0644));
    EXPECT_TRUE(fs::exists(target));
}

// create says whether a file is made at all, mode is what chmod gives it, and readOnly is the
// expected answer.
struct ReadOnlyCase {
    const char* name;
    bool create;
    mode_t mode;
    bool readOnly;
};

class OwnerReadOnlyTest : public FilesTest, public testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(OwnerReadOnlyTest, OnlyTheOwnersWriteBitCounts) {
    const ReadOnlyCase& c = GetParam();
    if (c.create) {
        writeAll(m_target, "x");
        ASSERT_EQ(::chmod(m_target.c_str(), c.mode), 0);
    }
    EXPECT_EQ(platform::isOwnerReadOnly(m_target), c.readOnly);
}

// Only bit 0200 decides: 0466 is r--rw-rw- with no owner write bit, so it is read-only, while 0200
// is writable even though no one can read it.
INSTANTIATE_TEST_SUITE_P(Cases, OwnerReadOnlyTest,
                         testing::Values(ReadOnlyCase{"Missing", false, 0, false},
                                         ReadOnlyCase{"Writable", true, 0644, false},
                                         ReadOnlyCase{"OwnerOnly", true, 0200, false},
                                         ReadOnlyCase{"ReadOnly", true, 0444, true},
                                         ReadOnlyCase{"OthersMayWrite", true, 0466, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// makeDirectory reports through made whether this call created the folder, so a caller can later
// remove only what it made.
TEST_F(FilesTest, FoldersAreMadeOnceAndRemovedWhenEmpty) {
    const std::string folder = m_dir + "/폴더";
    bool made = false;
    EXPECT_TRUE(platform::makeDirectory(folder, made));
    EXPECT_TRUE(made);
    // An existing folder counts as success, and made is set back to false, not left true from the
    // call before.
    EXPECT_TRUE(platform::makeDirectory(folder, made));
    EXPECT_FALSE(made);
    writeAll(m_target, "x");
    EXPECT_FALSE(platform::makeDirectory(m_target, made));  // a file in the way
    EXPECT_FALSE(made);
    writeAll(folder + "/a", "x");
    // removeDirectory refuses a folder that still holds an entry.
    EXPECT_FALSE(platform::removeDirectory(folder));
    fs::remove(folder + "/a");
    EXPECT_TRUE(platform::removeDirectory(folder));
    EXPECT_FALSE(fs::exists(folder));
}

// Lowers the file size limit for one scope; writes past it fail (EFBIG) as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
    // test process. Only rlim_cur changes and rlim_max stays, so no privilege is needed to lower
    // or restore it.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit and handler, so writes after this scope are unlimited again.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

struct InPlaceCase {
    const char* name;
    size_t oldSize;
    size_t newSize;
    rlim_t limit;  // RLIM_INFINITY: none
    // Expected return value of rewriteFileInPlace, which also decides whether the file should hold
    // the new text or the old.
    bool ok;
};

class InPlaceTest : public FilesTest, public testing::WithParamInterface<InPlaceCase> {};

// A rewrite in place either gives the whole new contents or, when there is no room for
// them, leaves the old ones whole: never a file cut short or half new.
TEST_P(InPlaceTest, WholeNewContentsOrTheOldOnes) {
    const InPlaceCase& c = GetParam();
    const std::string oldText(c.oldSize, 'o');
    const std::string newText(c.newSize, 'n');
    writeAll(m_target, oldText);
    // An unusual mode, so the test can tell that the existing file keeps 0604 and does not take
    // the 0666 passed in.
    ASSERT_EQ(::chmod(m_target.c_str(), 0604), 0);
    bool ok = false;
    {
        // The limit covers only the rewrite, so the reads and checks that follow are not limited.
        FileSizeLimit limit(c.limit);
        ok = platform::rewriteFileInPlace(m_target, newText, 0666);
    }
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(readAll(m_target), c.ok ? newText : oldText);
    EXPECT_EQ(modeOf(m_target), 0604u);
}

// In NoRoomLeavesTheOld, 50000 new bytes cannot fit under a 20000-byte limit, so the call must
// return false and leave the 100 old 'o' bytes whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceTest,
    testing::Values(InPlaceCase{"Longer", 10, 5000, RLIM_INFINITY, true},
                    InPlaceCase{"ShorterCutsTheOldTail", 5000, 10, RLIM_INFINITY, true},
                    InPlaceCase{"Emptied", 5000, 0, RLIM_INFINITY, true},
                    InPlaceCase{"NoRoomLeavesTheOld", 100, 50000, 20000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, InPlaceCreatesAMissingFileWithTheModeGiven) {
    // The mode argument applies when the file does not exist yet: here it is created as 0600.
    ASSERT_TRUE(platform::rewriteFileInPlace(m_target, "새 내용", 0600));
    EXPECT_EQ(readAll(m_target), "새 내용");
    EXPECT_EQ(modeOf(m_target), 0600u);
}

}  // namespace
