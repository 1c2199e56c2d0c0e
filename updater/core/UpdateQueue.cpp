/*
 * Compares each manifest index's version string with the local record's and queues every index
 * where they differ. Each queued entry carries the download address, the name, the key to record
 * under, the new version, and the size and hash the manifest gives. BuildManifestUrl only joins
 * its parts. BuildUpdateQueue reads the count from the manifest, caps it, and then reads the same
 * keys from both files for each index in turn.
 */
#include "updater/core/UpdateQueue.h"

#include <algorithm>

#include "updater/core/DownloadTarget.h"

namespace updater {

std::string BuildManifestUrl(const std::string& url, const std::string& name,
                             const std::string& type) {
    return url + "/" + name + "." + type;
}

std::vector<UpdateFileEntry> BuildUpdateQueue(CIniFile& local, CIniFile& manifest,
                                              const std::string& localUrl,
                                              std::vector<std::string>* manifestNames) {
    int version = 0;
    int number = 0;
    manifest.ReadInt(kSectionConfig, "Version", &version, 0);  // read, never used
    manifest.ReadInt(kSectionFiles, "Number", &number, 0);
    // A missing, zero or negative Number leaves the loop with nothing to do. A count of 2147483647
    // stops at kMaxManifestFiles indices.
    number = std::min(number, kMaxManifestFiles);

    std::vector<UpdateFileEntry> queue;
    for (int n = 0; n < number; ++n) {
        // The index is written in plain decimal with no padding, so n = 10 gives
        // "updatefile10:Ver".
        const std::string verKey = "updatefile" + std::to_string(n) + ":Ver";
        const std::string nameKey = "updatefile" + std::to_string(n) + ":Name";
        std::string localVer;
        std::string remoteVer;
        std::string remoteName;
        local.ReadString(kSectionFiles, verKey, &localVer, "");
        manifest.ReadString(kSectionFiles, verKey, &remoteVer, "");
        manifest.ReadString(kSectionFiles, nameKey, &remoteName, "");
        // Names are gathered for every index, whether queued or not; an index without a name adds
        // nothing to the list.
        if (manifestNames != nullptr && !remoteName.empty()) {
            manifestNames->push_back(remoteName);
        }
        // Byte-wise, case-sensitive: versions are opaque texts.
        if (localVer != remoteVer) {
            const std::string prefix = "updatefile" + std::to_string(n);
            std::string size;
            std::string sha256;
            manifest.ReadString(kSectionFiles, prefix + ":Size", &size, "");
            manifest.ReadString(kSectionFiles, prefix + ":SHA256", &sha256, "");
            // A missing remote version against a present local one still differs, so the entry is
            // queued with an empty strVersion. DownloadAddress joins localUrl and the name with a
            // slash.
            queue.push_back({DownloadAddress(localUrl, remoteName), remoteName, kSectionFiles,
                             verKey, remoteVer, size, sha256});
        }
    }
    return queue;
}

}  // namespace updater
