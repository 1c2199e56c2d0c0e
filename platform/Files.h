// Small file and folder helpers: the owner-write-bit rule both the updater's record and
// its downloads keep, folders made and removed one at a time, and the replacement of a
// file by a complete new one.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// True when path exists without its owner's write bit. Such a file is left alone, as
// the system this was made for leaves a read-only file (root's rights do not count).
bool isOwnerReadOnly(const std::string& path);

// True when this process may create files in dir.
bool canWriteTo(const std::string& dir);

// Makes one folder; made tells whether it was made now (false: it was there already).
// False when it is not there and cannot be made.
bool makeDirectory(const std::string& path, bool& made);

// Removes a folder if it is empty.
bool removeDirectory(const std::string& path);

// ".<name>.part-", the start of every temporary name a replacement of dir/name uses, with
// name cut (never inside a UTF-8 character) so that the whole temporary name fits the
// folder's name limit: a target whose name is at the limit can be replaced too.
std::string replacementPrefix(const std::string& dir, const std::string& name);

// A new file written beside its target and renamed over it only when complete, so the
// target is either as it was or whole. Until commit() it is a temporary file
// (replacementPrefix plus six letters or digits), removed when the object goes.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when no file can be created beside the target.
    bool isOpen() const { return m_fd >= 0; }
    // Where the new contents are written.
    int fd() const { return m_fd; }
    const std::string& tempPath() const { return m_tempPath; }

    // Gives the new file its mode, flushes it to the disk and renames it over the
    // target. False when a step fails (or it was called before): the target is then as
    // it was and the temporary file is gone.
    bool commit(mode_t mode);

private:
    std::string m_target;
    std::string m_tempPath;
    int m_fd = -1;  // open until commit()
};

}  // namespace platform
