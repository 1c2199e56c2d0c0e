/*
 * Creates a temporary file beside the target through mkstemp, using a name cut to fit the folder's
 * name limit. commit() sets the mode, syncs, closes and renames the file over the target. If
 * commit() never succeeds, the destructor or commit() itself removes the temporary file.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempSuffix = ".part-XXXXXX";

// Cuts text to at most size bytes without ending inside a UTF-8 character.
void cutUtf8(std::string& text, size_t size) {
    if (text.size() <= size) {
        return;
    }
    text.resize(size);
    // Steps back over continuation bytes (10xxxxxx) to reach the last character's lead byte; if
    // that character needs more bytes than remain, it is dropped whole. Example: "aé" (61 C3 A9)
    // cut to 2 ends in C3, which wants 2 bytes with only 1 left, so the result is "a".
    size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
        --lead;
    }
    if (lead > 0) {
        const auto c = static_cast<unsigned char>(text[lead - 1]);
        const size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (text.size() - (lead - 1) < want) {
            text.resize(lead - 1);
        }
    }
}

}  // namespace

bool isOwnerReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool canWriteTo(const std::string& dir) {
    return ::access(dir.c_str(), W_OK) == 0;
}

bool makeDirectory(const std::string& path, bool& made) {
    made = false;
    if (::mkdir(path.c_str(), 0777) == 0) {
        made = true;
        return true;
    }
    struct stat st {};
    // Another mkdir failure, or an existing non-folder of that name, gives false; an existing
    // folder gives true with made false.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool removeDirectory(const std::string& path) {
    return ::rmdir(path.c_str()) == 0;
}

std::string replacementPrefix(const std::string& dir, const std::string& name) {
    // pathconf gives -1 when the limit is unknown, in which case 255 is assumed.
    long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) {
        nameMax = 255;
    }
    // With a 255 limit and the 12-byte suffix the budget is 242, and "." plus 242 plus 12 is
    // exactly 255. Limits of 14 or less leave one byte.
    const size_t budget = static_cast<size_t>(nameMax) > kTempSuffix.size() + 2
                              ? static_cast<size_t>(nameMax) - kTempSuffix.size() - 1
                              : 1;
    std::string stem = name;
    cutUtf8(stem, budget);
    // The six X's are dropped here; the constructor appends its own six for mkstemp to fill in
    // place.
    return "." + stem + std::string(kTempSuffix.substr(0, kTempSuffix.size() - 6));
}

FileReplacement::FileReplacement(const std::string& target) : m_target(target) {
    const fs::path path(target);
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    m_tempPath =
        (dir / (replacementPrefix(dir.string(), path.filename().string()) + "XXXXXX")).string();
    m_fd = ::mkstemp(m_tempPath.data());
}

FileReplacement::~FileReplacement() {
    // Not committed: the target stays as it was and nothing is left beside it.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempPath.c_str());
    }
}

bool FileReplacement::commit(mode_t mode) {
    if (m_fd < 0) {
        return false;
    }
    // close runs even after a failed fchmod or fsync, and m_fd becomes -1, so neither a second
    // commit() nor the destructor touches the descriptor again.
    bool ok = ::fchmod(m_fd, mode) == 0 && ::fsync(m_fd) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    ok = ok && ::rename(m_tempPath.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        ::unlink(m_tempPath.c_str());
    }
    return ok;
}

}  // namespace platform
