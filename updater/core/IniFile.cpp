/*
 * Implements CIniFile on the platform's INI parsing. The file is read and parsed lazily on the
 * first read into m_cache, which later reads share. A write drops the cache before going to the
 * file, so the next read parses the file again. The constructor that takes text fills the cache up
 * front, so its reads never touch the file until a write clears the cache.
 */
#include "updater/core/IniFile.h"

#include <filesystem>

#include "platform/Ascii.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace updater {

CIniFile::CIniFile(std::string path) : m_szPath(std::move(path)) {
    if (m_szPath.empty()) {
        m_szPath =
            (std::filesystem::path(platform::currentDirectory()) / "default_ini.ini").string();
    }
}

CIniFile::CIniFile(std::string path, std::string_view text)
    : m_szPath(std::move(path)), m_cache(platform::IniDocument::parse(text)) {}

bool CIniFile::readValue(const std::string& section, const std::string& key,
                         const std::string& dflt, std::string& out) {
    if (!m_cache) {
        // A missing or unreadable file parses as empty text, so every key then reads as its
        // default.
        const std::optional<std::string> text = platform::readWholeFile(m_szPath);
        m_cache = platform::IniDocument::parse(text.value_or(std::string()));
    }
    const std::optional<std::string> value = m_cache->get(section, key);
    std::string text = value.value_or(dflt);
    // A key that is present with an empty value takes dflt too, the same as a missing key.
    if (text.empty()) {
        text = dflt;
    }
    // Always true once it gets here; a missing file or key still yields the default.
    out = platform::cutProfileValue(text);
    return true;
}

bool CIniFile::ReadInt(std::string section, std::string key, int* result, int dflt) {
    if (section.empty() || key.empty()) {
        return false;
    }
    std::string text;
    // The default goes in as text and comes back through AtoiLike, so dflt 5 with a missing key
    // yields 5, and a stored "12abc" yields 12.
    readValue(section, key, std::to_string(dflt), text);
    *result = AtoiLike(text);
    return true;
}

bool CIniFile::ReadString(std::string section, std::string key, std::string* result,
                          std::string dflt) {
    if (section.empty() || key.empty()) {
        return false;
    }
    return readValue(section, key, dflt, *result);
}

bool CIniFile::WriteString(std::string section, std::string key, std::string value) {
    if (section.empty() || key.empty()) {
        return false;
    }
    // Dropped before the read-only check, so even a refused write makes the next read parse the
    // file again.
    m_cache.reset();
    // A record without its owner's write bit is left as it is.
    if (platform::isOwnerReadOnly(m_szPath)) {
        return false;
    }
    return platform::writeProfileString(m_szPath, section, key, value);
}

int AtoiLike(const std::string& text) {
    return platform::lenientDecimal(text);
}

}  // namespace updater
