/*
 * Maps manifest file names to paths under the program directory and to URLs, and makes and undoes
 * the folders a download needs. ResolveDownloadTarget refuses names that could land outside
 * appDir. MakeTargetFolders walks the path it produces, and the list that call fills is what
 * RemoveMadeFolders takes back after a failed download.
 */
#include "updater/core/DownloadTarget.h"

#include <algorithm>
#include <sstream>

namespace updater {

namespace {

std::string withSlashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

}  // namespace

bool ResolveDownloadTarget(const std::string& appDir, const std::string& name, std::string& dest) {
    const std::string rel = withSlashes(name);
    // These checks come after backslashes became slashes, so "\x" counts as absolute and "a\" as
    // naming a folder.
    if (rel.empty() || rel.front() == '/' || rel.back() == '/' ||
        rel.find('\0') != std::string::npos ||
        (rel.size() >= 2 && rel[1] == ':')) {  // a drive letter, as "C:x"
        return false;
    }
    std::istringstream parts(rel);
    std::string part;
    // Each segment is compared whole: "a/../b" is refused, while "a..b" or "..x" passes.
    while (std::getline(parts, part, '/')) {
        if (part == "..") {
            return false;
        }
    }
    // Plain concatenation that relies on appDir ending with "/": appDir "/opt/app/" and name
    // "lib\x.dll" give "/opt/app/lib/x.dll".
    dest = appDir + rel;
    return true;
}

bool MakeTargetFolders(UpdaterSystem& system, const std::string& appDir, const std::string& dest,
                       std::vector<std::string>& made) {
    made.clear();
    if (appDir.empty() || !dest.starts_with(appDir)) {
        return true;  // not under the program directory: nothing of ours to make
    }
    const std::string rel = dest.substr(appDir.size());
    // Each slash in the relative part ends one folder, outermost first; the part after the last
    // slash is the file and is never made. For "lib/sub/x.dll" the folders are appDir+"lib", then
    // appDir+"lib/sub".
    for (size_t slash = rel.find('/'); slash != std::string::npos;
         slash = rel.find('/', slash + 1)) {
        const std::string folder = appDir + rel.substr(0, slash);
        bool madeNow = false;
        if (!system.makeDirectory(folder, madeNow)) {
            return false;
        }
        if (madeNow) {
            made.push_back(folder);
        }
    }
    return true;
}

void RemoveMadeFolders(UpdaterSystem& system, const std::vector<std::string>& made) {
    // Reverse order, so an inner folder is gone before its parent is tried.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        system.removeDirectory(*it);
    }
}

std::string DownloadAddress(const std::string& url, const std::string& name) {
    return url + "/" + withSlashes(name);
}

}  // namespace updater
