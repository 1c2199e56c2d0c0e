#include "platform/FileFinder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"

namespace platform {

namespace {

constexpr size_t kBatchBytes = 32 * 1024;

}  // namespace

std::string joinPath(const std::string& folder, const std::string& name) {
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
    m_fd = fd;
    m_batch.reset(new char[kBatchBytes]);  // not zeroed: the kernel fills what is read
    m_batchPos = m_batchEnd = 0;
    m_folder = folder;
    return true;
}

bool FileFinder::next() {
    if (m_fd < 0) {
        return false;
    }
    if (m_batchPos >= m_batchEnd) {
        const ssize_t n = getdents64(m_fd, m_batch.get(), kBatchBytes);
        if (n <= 0) {  // the end, or a folder that went away while listed
            close();
            return false;
        }
        m_batchPos = 0;
        m_batchEnd = static_cast<size_t>(n);
    }
    const auto* e = reinterpret_cast<const dirent64*>(m_batch.get() + m_batchPos);
    m_batchPos += e->d_reclen;
    m_name = e->d_name;
    // Built in place: the walk reads one path per entry, and this keeps its buffer.
    m_path.assign(m_folder);
    if (m_path.empty() || m_path.back() != '/') {
        m_path.push_back('/');
    }
    m_path.append(m_name);
    if (e->d_type == DT_DIR) {
        m_isFolder = true;
    } else if (e->d_type == DT_UNKNOWN) {
        struct stat st {};
        m_isFolder = fstatat(m_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    } else {
        m_isFolder = false;
    }
    return true;
}

std::u16string FileFinder::name() const {
    return fromUtf8(toNfc(m_name));
}

std::u16string FileFinder::path() const {
    return fromUtf8(toNfcPath(m_path));
}

void FileFinder::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_batch.reset();
}

}  // namespace platform
