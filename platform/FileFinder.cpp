/*
 * Opens a folder as a directory descriptor without following links and refuses any path in fences
 * other than walkRoot. next() reads one entry per call and keeps its name, its joined path and
 * whether it is a folder until the following call. The wide forms are converted only when asked
 * for.
 */
#include "platform/FileFinder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"

namespace platform {

std::string joinPath(const std::string& folder, const std::string& name) {
    // A folder ending in '/', such as "/", takes the name directly, so the root gives "/etc"
    // rather than "//etc".
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

bool FileFinder::open(const std::string& folder, const std::set<std::string>* fences,
                      const std::string& walkRoot) {
    close();
    if (folder.empty()) {
        return false;
    }
    // Fences hold mount points without a trailing '/', so "/mnt/usb/" is trimmed to "/mnt/usb"
    // before the lookup; "/" stays as it is. The walk's own root is matched untrimmed and is never
    // refused.
    if (fences && folder != walkRoot) {
        std::string trimmed = folder;
        while (trimmed.size() > 1 && trimmed.back() == '/') {
            trimmed.pop_back();
        }
        if (fences->count(trimmed)) {
            return false;
        }
    }
    // O_NOFOLLOW: a link to a folder is not a folder of this walk.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    m_dir = fdopendir(fd);
    if (m_dir == nullptr) {
        ::close(fd);
        return false;
    }
    m_folder = folder;
    return true;
}

bool FileFinder::next() {
    if (m_dir == nullptr) {
        return false;
    }
    const dirent* e = readdir(m_dir);
    if (e == nullptr) {  // the end, or a folder that went away while listed
        close();
        return false;
    }
    m_name = e->d_name;
    m_path = joinPath(m_folder, m_name);
    if (e->d_type == DT_DIR) {
        m_isFolder = true;
    } else if (e->d_type == DT_UNKNOWN) {
        // Some file systems leave the type unknown. Stat relative to the open folder, without
        // following a link, so a link to a folder still counts as a non-folder, as O_NOFOLLOW does
        // in open().
        struct stat st {};
        m_isFolder =
            fstatat(dirfd(m_dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    } else {
        m_isFolder = false;
    }
    return true;
}

std::u16string FileFinder::name() const {
    return fromUtf8(nameText(m_name));
}

std::u16string FileFinder::path() const {
    return fromUtf8(pathText(m_path));
}

void FileFinder::close() {
    if (m_dir != nullptr) {
        closedir(m_dir);
        m_dir = nullptr;
    }
}

}  // namespace platform
