/*
 * Walks scratch folders with FileFinder and checks the raw byte name and path of each entry
 * against its display form. Names that are not valid UTF-8, are in code page 949 or are decomposed
 * Hangul all keep their exact bytes. Open is also checked for refusing symlinks, plain files,
 * missing folders and fenced folders.
 */
#include "platform/FileFinder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "platform/Text.h"
#include "tests/support/TestPaths.h"

namespace {

using platform::FileFinder;

// Returns an empty map when open fails. Otherwise it maps each entry's raw name to whether it is a
// folder, skipping dot entries. For each entry it also checks that the exact path is the folder
// joined with the raw name.
std::map<std::string, bool> listAll(const std::string& folder,
                                    const std::set<std::string>* fences = nullptr,
                                    const std::string& root = std::string()) {
    std::map<std::string, bool> out;
    FileFinder f;
    if (!f.open(folder, fences, root)) {
        return out;
    }
    while (f.next()) {
        if (!f.isDots()) {
            out[f.exactName()] = f.isFolder();
            EXPECT_EQ(f.exactPath(), platform::joinPath(folder, f.exactName()));
        }
    }
    return out;
}

class FileFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::scratchDir("FileFinderTest");
        mkdir((dir + "/sub").c_str(), 0755);
        std::ofstream(dir + "/a.txt") << "x";
        // The 0xFF byte makes this name invalid UTF-8.
        std::ofstream(dir + "/bad\xFFname") << "x";
        // The symlink points at a folder, so the tests can check that links are not treated as
        // folders.
        ASSERT_EQ(symlink((dir + "/sub").c_str(), (dir + "/link").c_str()), 0);
    }
    std::string dir;
};

TEST_F(FileFinderTest, ListsEveryEntryAndLinksAreNoFolders) {
    // "link" is reported as no folder even though its target is one.
    const auto all = listAll(dir);
    EXPECT_EQ(all, (std::map<std::string, bool>{
                       {"a.txt", false}, {"bad\xFFname", false}, {"link", false}, {"sub", true}}));
}

TEST_F(FileFinderTest, RefusesLinksFilesMissingFoldersAndFences) {
    FileFinder f;
    EXPECT_FALSE(f.open(dir + "/link"));
    EXPECT_FALSE(f.open(dir + "/a.txt"));
    EXPECT_FALSE(f.open(dir + "/missing"));
    // After a failed open, next finds nothing.
    EXPECT_FALSE(f.next());
    const std::set<std::string> fences = {dir + "/sub", dir};
    EXPECT_FALSE(f.open(dir + "/sub", &fences, dir));
    // A fenced folder is refused with or without a trailing slash.
    EXPECT_FALSE(f.open(dir + "/sub/", &fences, dir));
    // The walk's root is in the fence set too, yet it is listed because it is the root passed to
    // open.
    EXPECT_TRUE(f.open(dir, &fences, dir));  // the walk's own root is listed
}

TEST_F(FileFinderTest, InvalidUtf8NamesGetSubstitutesButKeepTheirBytes) {
    FileFinder f;
    ASSERT_TRUE(f.open(dir));
    bool found = false;
    while (f.next()) {
        if (f.exactName() == "bad\xFFname") {
            found = true;
            // The display name puts U+FFFD in place of the bad byte. The exact path still reaches
            // the file on disk.
            EXPECT_EQ(f.name(), u"bad\uFFFDname");
            EXPECT_EQ(access(f.exactPath().c_str(), F_OK), 0);
        }
    }
    EXPECT_TRUE(found);
}

// Names in code page 949 bytes, as archives made on Korean systems leave them, show as their
// text; bytes that are neither UTF-8 nor code page 949 still get substitutes.
TEST_F(FileFinderTest, CodePage949NamesShowAsTheirTextAndKeepTheirBytes) {
    const std::string folder = "\xB9\xAE\xBC\xAD";          // 문서
    const std::string name = "\xC7\xD1\xB1\xDB_cp949.hwp";  // 한글_cp949.hwp
    ASSERT_EQ(mkdir((dir + "/" + folder).c_str(), 0755), 0);
    std::ofstream(dir + "/" + folder + "/" + name) << "x";
    FileFinder f;
    ASSERT_TRUE(f.open(dir + "/" + folder));
    // Dot entries are skipped. The folder holds one file, so the first entry left is that file.
    while (f.next() && f.isDots()) {
    }
    EXPECT_EQ(f.exactName(), name);
    EXPECT_EQ(f.name(), u"\uD55C\uAE00_cp949.hwp");
    // The display path converts the folder name as well as the file name.
    EXPECT_EQ(f.path(), platform::fromUtf8(dir) + u"/\uBB38\uC11C/\uD55C\uAE00_cp949.hwp");
    EXPECT_EQ(access(f.exactPath().c_str(), F_OK), 0);
}

TEST_F(FileFinderTest, DecomposedNamesShowComposedAndKeepTheirBytes) {
    // 보고서 in conjoining jamo, in a folder named 한 in jamo as well.
    const std::string nfdFolder = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";
    const std::string nfdName =
        "\xE1\x84\x87\xE1\x85\xA9\xE1\x84\x80\xE1\x85\xA9\xE1\x84\x89\xE1\x85\xA5.hwp";
    ASSERT_EQ(mkdir((dir + "/" + nfdFolder).c_str(), 0755), 0);
    std::ofstream(dir + "/" + nfdFolder + "/" + nfdName) << "x";
    FileFinder f;
    ASSERT_TRUE(f.open(dir + "/" + nfdFolder));
    while (f.next() && f.isDots()) {
    }
    EXPECT_EQ(f.exactName(), nfdName);
    EXPECT_EQ(f.name(), u"\uBCF4\uACE0\uC11C.hwp");
    // Both the folder and the file appear in composed form in the display path, while exactName
    // keeps the decomposed bytes.
    EXPECT_EQ(f.path(), platform::fromUtf8(dir) + u"/\uD55C/\uBCF4\uACE0\uC11C.hwp");
    EXPECT_EQ(access(f.exactPath().c_str(), F_OK), 0);
}

}  // namespace
