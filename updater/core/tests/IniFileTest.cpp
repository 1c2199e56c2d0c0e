/*
 * Exercises CIniFile against a real file in a per-process temporary folder. The tests cover
 * numeric reads that follow atoi rules and defaults for missing or empty values. They also cover
 * section and key names matched in any letter case, writes seen by later reads, and a read-only
 * file left untouched. An empty path falls back to default_ini.ini in the working directory.
 * AtoiLike is checked on its own for signs, leading blanks and clamping to the int range.
 */
#include "updater/core/IniFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/IniProfile.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

class CIniFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart; remove_all clears anything an earlier run left
        // behind.
        m_dir = fs::temp_directory_path() / ("cinifile-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "version.ini").string();
        // Written with CRLF line ends, so every read below also checks that the carriage returns
        // do not end up in the values.
        std::ofstream(m_path) << "[Config]\r\nVersion=12abc\r\nUrl=http://h/u\r\nEmpty=\r\n"
                              << "Word=abc\r\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(CIniFileTest, ReadIntFollowsAtoiAndDefaults) {
    CIniFile ini(m_path);
    int v = -1;
    EXPECT_TRUE(ini.ReadInt("Config", "Version", &v, 0));
    EXPECT_EQ(v, 12);
    // "abc" reads as 0, not as the default 5. Only a missing or empty value falls back to the
    // default; any other value goes through atoi rules.
    EXPECT_TRUE(ini.ReadInt("Config", "Word", &v, 5));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ini.ReadInt("Config", "Missing", &v, 7));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(ini.ReadInt("Config", "Empty", &v, 9));  // empty reads as the default
    EXPECT_EQ(v, 9);
}

TEST_F(CIniFileTest, ReadStringDefaultsAndEmptyNamesFail) {
    CIniFile ini(m_path);
    std::string s = "untouched";
    // An empty section or key name fails before anything is read, leaving the output string as it
    // was.
    EXPECT_FALSE(ini.ReadString("", "Url", &s, "d"));
    EXPECT_FALSE(ini.ReadString("Config", "", &s, "d"));
    EXPECT_EQ(s, "untouched");
    // A lowercase section and an uppercase key still find "Config"/"Url".
    EXPECT_TRUE(ini.ReadString("config", "URL", &s, ""));
    EXPECT_EQ(s, "http://h/u");
    EXPECT_TRUE(ini.ReadString("Config", "Empty", &s, "dflt"));
    EXPECT_EQ(s, "dflt");
    EXPECT_FALSE(ini.WriteString("", "k", "v"));
    EXPECT_FALSE(ini.WriteString("s", "", "v"));
}

TEST_F(CIniFileTest, WriteIsSeenByLaterReads) {
    CIniFile ini(m_path);
    std::string s;
    ini.ReadString("updatefiles", "updatefile0:Ver", &s, "");
    EXPECT_EQ(s, "");
    ASSERT_TRUE(ini.WriteString("updatefiles", "updatefile0:Ver", "1.0.3"));
    ini.ReadString("updatefiles", "updatefile0:Ver", &s, "");
    EXPECT_EQ(s, "1.0.3");
    ini.ReadString("Config", "Url", &s, "");
    EXPECT_EQ(s, "http://h/u");
}

TEST_F(CIniFileTest, ReadOnlyFileIsNeverWritten) {
    // The file is made read-only (0444). The failed write must change neither its bytes nor its
    // permission bits, which are restored to 0644 afterwards.
    fs::permissions(m_path, fs::perms(0444));
    const auto before = platform::readWholeFile(m_path);
    CIniFile ini(m_path);
    EXPECT_FALSE(ini.WriteString("updatefiles", "updatefile0:Ver", "2"));
    EXPECT_EQ(platform::readWholeFile(m_path), before);
    EXPECT_EQ(fs::status(m_path).permissions(), fs::perms(0444));
    fs::permissions(m_path, fs::perms(0644));
}

TEST_F(CIniFileTest, EmptyPathMeansDefaultIniInWorkingDirectory) {
    const fs::path old = fs::current_path();
    // This changes the whole process's working directory, so it is put back straight after the
    // read, before any check runs.
    fs::current_path(m_dir);
    std::ofstream("default_ini.ini") << "[a]\nk=from default\n";
    CIniFile ini("");
    std::string s;
    ini.ReadString("a", "k", &s, "");
    fs::current_path(old);
    EXPECT_EQ(s, "from default");
    // path() reports the fallback resolved to the absolute working directory, not the bare file
    // name.
    EXPECT_EQ(ini.path(), (m_dir / "default_ini.ini").string());
}

struct AtoiCase {
    const char* text;
    int value;
};

class AtoiTest : public testing::TestWithParam<AtoiCase> {};

TEST_P(AtoiTest, ReadsLeadingInteger) {
    EXPECT_EQ(AtoiLike(GetParam().text), GetParam().value);
}

// Digits beyond the int range clamp to INT_MAX or INT_MIN. A blank between the sign and the digits
// ("- 1") stops the parse and gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, AtoiTest,
                         testing::Values(AtoiCase{"12abc", 12}, AtoiCase{"abc", 0},
                                         AtoiCase{"  -3", -3}, AtoiCase{"+4x", 4}, AtoiCase{"", 0},
                                         AtoiCase{"- 1", 0}, AtoiCase{"99999999999999", INT_MAX},
                                         AtoiCase{"-99999999999999", INT_MIN}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace updater
