/*
 * Tests the path value type FsPath and the crawler option parser CrawlerArgv with GoogleTest. The
 * FsPath cases check how separators and trailing characters are normalised, how assignment renders
 * text, and the directory check. The CrawlerArgv cases apply one "-name:value" string at a time.
 * They check the parsed fields, the exact exception text, and that a rejected argument leaves
 * earlier values in place. Output-directory cases work in scratch directories, and the
 * unlistable-directory case forks a child that drops its permission-override capabilities so the
 * check holds even when run as root.
 */
#include "websearch/CrawlerArgv.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Clock.h"

#include "tests/support/TestPaths.h"
#include "websearch/WebConfig.h"

using namespace trawlix;

using namespace http;

namespace {

// One parameter row: the raw constructor input and the text the path should hold after
// normalisation.
struct FsPathCase {
    const char* input;
    const char* text;
};

// Prints only the input, quoted, so a failing row is named by what was passed in and the empty
// case stays visible.
void PrintTo(const FsPathCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class FsPathBuild : public ::testing::TestWithParam<FsPathCase> {};

// A freshly built path uses forward slashes (forwardSlash 1) and kind 0 whatever the input. For
// example, "/x/./" loses its trailing slash, then the dot, then the next slash, leaving "/x".
TEST_P(FsPathBuild, NormalisesSeparatorsAndTrailingDotsAndSlashes) {
    const FsPath path(GetParam().input);
    EXPECT_EQ(path.text, GetParam().text);
    EXPECT_EQ(path.forwardSlash, 1);
    EXPECT_EQ(path.kind, 0);
}

// The rows cover backslash conversion, trailing dots, an input made only of dots (which empties),
// a "./" tail, empty input and mixed separators.
INSTANTIATE_TEST_SUITE_P(Cases, FsPathBuild,
                         ::testing::Values(FsPathCase{"C:\\temp\\", "C:/temp"},
                                           FsPathCase{"a.b.", "a.b"}, FsPathCase{"...", ""},
                                           FsPathCase{"/x/./", "/x"}, FsPathCase{"", ""},
                                           FsPathCase{"a\\b/c", "a/b/c"}));

// Assignment copies the path but renders it with the target's own separator setting and keeps the
// target's kind.
TEST(FsPath, AssignmentKeepsTheTargetsSeparator) {
    FsPath back;
    back.forwardSlash = 0;
    back.kind = 7;
    // The source holds "a/b/c"; the target, set to backslashes, receives "a\b\c" and keeps kind 7.
    back = FsPath("a\\b\\c");
    EXPECT_EQ(back.text, "a\\b\\c");
    EXPECT_EQ(back.forwardSlash, 0);
    EXPECT_EQ(back.kind, 7);

    FsPath forward;
    // Going the other way, a default target with forward slashes turns the backslashes back into
    // "/".
    forward = back;
    EXPECT_EQ(forward.text, "a/b/c");
}

TEST(FsPath, ExistsOnlyForListableDirectories) {
    // One scratch directory with one plain file inside gives a listable path, a non-directory path
    // and a missing path.
    const std::string dir = testsupport::scratchDir("fspath-exists");
    std::ofstream(dir + "/file") << "x";
    EXPECT_TRUE(FsPath(dir).exists());
    EXPECT_TRUE(FsPath("").exists());  // the root
    EXPECT_FALSE(FsPath(dir + "/file").exists());
    EXPECT_FALSE(FsPath(dir + "/missing").exists());
}

TEST(CrawlerArgv, Defaults) {
    // Called first so the defaults below come from a reset web configuration; the expected default
    // seed is built from the engine home host.
    resetWebConfig();
    const CrawlerArgv argv;
    EXPECT_EQ(argv.qlimit, 0);
    EXPECT_EQ(argv.timeout, 2);
    EXPECT_EQ(argv.sock, 10);
    EXPECT_EQ(argv.queueKind, 0);
    EXPECT_EQ(argv.seed.compose(kPartAll), std::string("http://") + kEngineHomeHost + "/");
    EXPECT_EQ(argv.output.text, "");
    EXPECT_EQ(argv.filetype.text, "");
    EXPECT_EQ(argv.searchtext.text, "");
}

// Expected values of all three numeric fields after one argument; fields the argument does not
// name keep the defaults 0, 2 and 10.
struct NumberCase {
    const char* arg;
    int32_t qlimit, timeout, sock;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.arg;
}

class CrawlerArgvNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CrawlerArgvNumbers, ReadsLenientDecimals) {
    CrawlerArgv argv;
    EXPECT_TRUE(argv.apply(GetParam().arg));
    EXPECT_EQ(argv.qlimit, GetParam().qlimit);
    EXPECT_EQ(argv.timeout, GetParam().timeout);
    EXPECT_EQ(argv.sock, GetParam().sock);
}

// The rows show the number rules. Non-digits give 0 and a sign is allowed. Leading spaces and
// trailing junk are skipped, so "  7x" gives 7. Names match regardless of case, and also when the
// given name starts with a known one ("qlimitx"). A value past int32 clamps to 2147483647. "-sort"
// is accepted without touching any of the three.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrawlerArgvNumbers,
    ::testing::Values(NumberCase{"-qlimit:100000", 100000, 2, 10},
                      NumberCase{"-qlimit:abc", 0, 2, 10}, NumberCase{"-timeout:-3", 0, -3, 10},
                      NumberCase{"-QLIMIT:5", 5, 2, 10}, NumberCase{"-qlimitx:5", 5, 2, 10},
                      NumberCase{"-sock:  7x", 0, 2, 7}, NumberCase{"-sock:+1", 0, 2, 1},
                      NumberCase{"-qlimit:-1", -1, 2, 10},
                      NumberCase{"-qlimit:99999999999", 2147483647, 2, 10},
                      NumberCase{"-sort:1", 0, 2, 10}));

struct SeedCase {
    const char* arg;
    const char* seed;
};

void PrintTo(const SeedCase& c, std::ostream* os) {
    *os << c.arg;
}

class CrawlerArgvSeed : public ::testing::TestWithParam<SeedCase> {};

TEST_P(CrawlerArgvSeed, AddsTheSchemeWhenMissing) {
    CrawlerArgv argv;
    argv.apply(GetParam().arg);
    EXPECT_EQ(argv.seed.compose(kPartAll), GetParam().seed);
    EXPECT_EQ(argv.seed.depth, 0);
}

// A colon inside the query ("q=a:b") or after an IP address with a port is not taken as a scheme;
// an empty value still gets the scheme, giving "http:".
INSTANTIATE_TEST_SUITE_P(Cases, CrawlerArgvSeed,
                         ::testing::Values(SeedCase{"-Seed:a/b", "http://a/b"},
                                           SeedCase{"-seed:HTTP://Host/X", "http://host/X"},
                                           SeedCase{"-seed:https://h/x", "https://h/x"},
                                           SeedCase{"-seed:HTTPS://H:8443/", "https://h:8443/"},
                                           SeedCase{"-seed:127.0.0.1:8080/",
                                                    "http://127.0.0.1:8080/"},
                                           SeedCase{"-seed:h/p?q=a:b", "http://h/p?q=a:b"},
                                           SeedCase{"-seed:", "http:"}));

struct ErrorCase {
    const char* arg;
    std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << '"' << c.arg << '"';
}

class CrawlerArgvErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CrawlerArgvErrors, RaisesWithTheExactTextAndChangesNothing) {
    CrawlerArgv argv;
    // qlimit is set to 9 first so the test can check that a rejected argument leaves earlier
    // settings untouched.
    argv.apply("-qlimit:9");
    try {
        argv.apply(GetParam().arg);
        // Reached only if apply returned normally, which every row treats as a failure.
        FAIL() << "no exception for " << GetParam().arg;
    } catch (const Argv::Exception& e) {
        EXPECT_EQ(e.message, GetParam().message);
    }
    EXPECT_EQ(argv.qlimit, 9);
}

// A missing leading '-' or a missing ':' is a syntax error. A name that is only the start of a
// known one ("se") or an empty name ("-:") is unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrawlerArgvErrors,
    ::testing::Values(ErrorCase{"-x:1", "Unknown argument: -x:1"},
                      ErrorCase{"-se:5", "Unknown argument: -se:5"},
                      ErrorCase{"qlimit:5", "Invalid argument syntax(-<arg>:<value>): qlimit:5"},
                      ErrorCase{"-qlimit", "Invalid argument syntax(-<arg>:<value>): -qlimit"},
                      ErrorCase{"", "Invalid argument syntax(-<arg>:<value>): "},
                      ErrorCase{"-:", "Unknown argument: -:"}));

TEST(CrawlerArgv, LaterValuesOverwriteEarlierOnes) {
    CrawlerArgv argv;
    argv.apply("-timeout:5");
    argv.apply("-timeout:2");
    EXPECT_EQ(argv.timeout, 2);
}

// Text options go through FsPath, so trailing dots are stripped: "abc." becomes "abc" and "."
// becomes empty.
TEST(CrawlerArgv, TextOptionsAreFsPaths) {
    CrawlerArgv argv;
    argv.apply("-searchtext:abc.");
    argv.apply("-filetype:.");
    EXPECT_EQ(argv.searchtext.text, "abc");
    EXPECT_EQ(argv.filetype.text, "");
}

// apply creates the output directory when only its last level is missing and stores it without the
// trailing slash.
TEST(CrawlerArgv, OutputCreatesOneMissingLevel) {
    const std::string dir = testsupport::scratchDir("argv-output");
    CrawlerArgv argv;
    argv.apply("-output:" + dir + "/made/");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/made"));
    EXPECT_EQ(argv.output.text, dir + "/made");
    // An existing directory is kept as it is, a second time too.
    argv.apply("-output:" + dir + "/made");
    EXPECT_EQ(argv.output.text, dir + "/made");
}

TEST(CrawlerArgv, EmptyOutputNamesTheRootAndCreatesNothing) {
    CrawlerArgv argv;
    // An empty value keeps the root path text "" and raises nothing.
    argv.apply("-output:");
    EXPECT_EQ(argv.output.text, "");
}

TEST(CrawlerArgv, OutputThatCannotBeMadeRaises) {
    const std::string dir = testsupport::scratchDir("argv-output-fail");
    std::ofstream(dir + "/plainfile") << "x";
    // Both a path naming a plain file and one two levels under a missing directory must raise, and
    // the stored output stays empty.
    for (const std::string& value : {dir + "/plainfile", dir + "/a/b"}) {
        CrawlerArgv argv;
        try {
            argv.apply("-output:" + value);
            FAIL() << value;
        } catch (const Argv::Exception& e) {
            EXPECT_EQ(e.message, "fail to open output directory: " + value);
        }
        EXPECT_EQ(argv.output.text, "");
    }
}

// Root lists any directory whatever its mode; without the two capabilities that let it
// pass over permission bits, it meets them like any user.
bool dropPermissionOverride() {
    // Version 3 capability sets span two 32-bit words, hence the two-element data array; pid 0 in
    // the header means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    // Each capability number picks a word (cap / 32) and a bit within it (cap % 32). With
    // CAP_DAC_OVERRIDE at 0 and CAP_DAC_READ_SEARCH at 2, both land in data[0]. Only the effective
    // set is cleared.
    for (const unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    // Returns false when capget or capset fails, which the child then reports as kStillListable.
    return syscall(SYS_capset, &header, data) == 0;
}

// What the child reports by its exit code.
enum UnlistableOutcome { kRaised = 0, kAccepted = 1, kOtherMessage = 2, kStillListable = 3 };

TEST(CrawlerArgv, OutputThatExistsButCannotBeListedRaises) {
    // Mode 0 leaves the directory existing but not listable by an ordinary user.
    const std::string dir = testsupport::scratchDir("argv-output-unlistable") + "/closed";
    std::filesystem::create_directory(dir);
    ASSERT_EQ(chmod(dir.c_str(), 0), 0);
    // The check runs in a child, whose capabilities can be dropped without touching the
    // test process.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it never returns into GoogleTest and flushes no buffered
    // stdio output.
    if (pid == 0) {
        if (!dropPermissionOverride()) {
            _exit(kStillListable);
        }
        // If the directory can still be opened after dropping the capabilities, apply's behaviour
        // would prove nothing, so the child reports that instead.
        if (DIR* listing = opendir(dir.c_str())) {
            closedir(listing);
            _exit(kStillListable);
        }
        CrawlerArgv argv;
        try {
            argv.apply("-output:" + dir);
        } catch (const Argv::Exception& e) {
            // The exact outcome needs both the message and an output left empty; anything else is
            // reported as kOtherMessage.
            const bool exact =
                e.message == "fail to open output directory: " + dir && argv.output.text.empty();
            _exit(exact ? kRaised : kOtherMessage);
        }
        // apply returned without raising.
        _exit(kAccepted);
    }
    int status = 0;
    pid_t ended = 0;
    // The parent polls without blocking for up to 20 seconds, in 5 ms steps, so a hung child
    // cannot hang the suite.
    const int64_t deadline = platform::steadyMs() + 20000;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && platform::steadyMs() < deadline) {
        platform::sleepMs(5);
    }
    // At the deadline the child is killed and reaped so no process is left behind.
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // The mode is restored before any ASSERT can return early, so the scratch directory stays
    // removable.
    chmod(dir.c_str(), 0755);
    ASSERT_EQ(ended, pid) << "the check did not end";
    // A child ended by a signal fails here rather than having its status read as an exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kRaised);
}

}  // namespace
