// Lists the entries of one folder, one at a time, as a folder walk needs them: the
// name and full path of each entry (wide, for showing and matching), its exact path
// (the bytes on disk, for opening and for going deeper), and whether it is a folder.
// Symbolic links are never followed: a link is an entry, never a folder. A folder that
// is a mount point other than the walk's own root is not listed, so a walk never
// crosses into another file system. The wide forms are composed (NFC), so a name stored
// decomposed shows and matches like the composed one; names that are not valid UTF-8
// get substitutes there. The exact forms keep the bytes on disk.
#pragma once

#include <memory>
#include <set>
#include <string>

namespace platform {

class FileFinder {
public:
    FileFinder() = default;
    ~FileFinder() { close(); }
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    // Starts listing `folder` (exact bytes, '/' separated). False, with an empty listing,
    // when it can't be listed: not a folder, a link, no access, or a mount point in
    // `fences` other than `walkRoot`.
    bool open(const std::string& folder, const std::set<std::string>* fences = nullptr,
              const std::string& walkRoot = std::string());

    // Moves to the next entry, "." and ".." included; false at the end.
    bool next();

    // Composed (NFC) wide forms; path() composes each component on its own.
    std::u16string name() const;
    std::u16string path() const;
    const std::string& exactName() const { return m_name; }
    const std::string& exactPath() const { return m_path; }
    bool isFolder() const { return m_isFolder; }
    bool isDots() const { return m_name == "." || m_name == ".."; }

    void close();

private:
    // The folder is read in batches of entries straight from the kernel: a walk opens
    // thousands of folders, and this saves the directory stream's extra calls on each.
    int m_fd = -1;
    std::unique_ptr<char[]> m_batch;
    size_t m_batchPos = 0;
    size_t m_batchEnd = 0;
    std::string m_folder;
    std::string m_name;
    std::string m_path;
    bool m_isFolder = false;
};

// Joins a folder and a name with one '/'.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace platform
