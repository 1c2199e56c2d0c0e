// Where a manifest's file name lands in the program directory, and where it is fetched.
#pragma once

#include <string>
#include <vector>

#include "updater/core/UpdaterSystem.h"

namespace updater {

// The destination inside appDir (which ends with "/") for a manifest name. A "\" in
// the name separates folders, as "/" does; names in sub-folders are allowed. False for
// a name that is empty, absolute, names a folder, or would leave the folder through "..".
bool ResolveDownloadTarget(const std::string& appDir, const std::string& name, std::string& dest);

// Makes the folders between appDir and dest's own folder that are missing, outermost
// first, through the system; made receives those made now, in that order. False when
// one cannot be made (what was made is in made).
bool MakeTargetFolders(UpdaterSystem& system, const std::string& appDir, const std::string& dest,
                       std::vector<std::string>& made);

// Removes the folders MakeTargetFolders made, innermost first, each only if empty.
void RemoveMadeFolders(UpdaterSystem& system, const std::vector<std::string>& made);

// "<url>/<name>", with a "\" in the name sent as "/".
std::string DownloadAddress(const std::string& url, const std::string& name);

}  // namespace updater
