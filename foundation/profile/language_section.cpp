/*
 * Chooses the profile file's language section for the current user and reads keys from it. The
 * "Language" section lists entries as name=primary,sub, with hexadecimal language numbers. The
 * entry is chosen by matching the user's language, then US English, then any entry. Every
 * candidate must name a "ResDll" file that exists beside the profile file. ReadLanguageString and
 * ReadLanguageInt repeat that choice on each call.
 */
#include <optional>
#include <vector>

#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/profile/install_profile.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/core/user_language.h"
#include "platform/profile/profile.h"

namespace vqr {

namespace {

struct LanguageEntry {
    std::string m_strSection;
    std::uint32_t m_dwPrimary;
    std::uint32_t m_dwSub;
};

// Hexadecimal digits of a field; any other character is skipped.
std::uint32_t HexDigits(std::string_view strField) {
    // Non-hex characters are skipped, so " 0x11" reads the digits 0, 1, 1 and gives 0x11. Unsigned
    // wrap keeps only the last eight digits of a longer field.
    std::uint32_t dwValue = 0;
    for (const char c : strField) {
        const int iDigit = c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (iDigit >= 0) dwValue = dwValue * 16 + static_cast<std::uint32_t>(iDigit);
    }
    return dwValue;
}

// "name=primary,sub" lines of the "Language" section.
std::vector<LanguageEntry> ReadLanguageEntries(const std::filesystem::path& profileFile) {
    std::vector<LanguageEntry> aEntries;
    for (const std::string& strLine : platform::profile::read_section(profileFile, "Language")) {
        // A line without '=' gives an empty value, so both numbers are 0, and the whole trimmed
        // line becomes the name.
        const std::size_t nEq = strLine.find('=');
        const std::string_view strValue =
            nEq == std::string::npos ? std::string_view() : std::string_view(strLine).substr(nEq + 1);
        const std::size_t nComma = strValue.find(',');
        const std::string_view strPrimary = strValue.substr(0, nComma);
        const std::string_view strSub = nComma == std::string_view::npos ? std::string_view() : strValue.substr(nComma + 1);
        // Any third comma-separated field is dropped: "X=11,1,z" gives primary 0x11 and sub 1.
        aEntries.push_back({std::string(platform::trim(std::string_view(strLine).substr(0, nEq))), HexDigits(strPrimary),
                            HexDigits(strSub.substr(0, strSub.find(',')))});
    }
    return aEntries;
}

// Preference order: exact primary and sub match, then primary only, then the first English entry,
// then the first entry. The result is null only when there are no entries.
const LanguageEntry* ChooseFor(const std::vector<LanguageEntry>& aEntries, std::uint16_t wLangId) {
    const auto find = [&](auto&& pred) -> const LanguageEntry* {
        for (const LanguageEntry& entry : aEntries) {
            if (pred(entry)) return &entry;
        }
        return nullptr;
    };
    const std::uint32_t dwPrimary = platform::primary_lang_id(wLangId);
    const std::uint32_t dwSub = platform::sub_lang_id(wLangId);
    if (const LanguageEntry* p = find([&](const LanguageEntry& e) { return e.m_dwPrimary == dwPrimary && e.m_dwSub == dwSub; }))
        return p;
    if (const LanguageEntry* p = find([&](const LanguageEntry& e) { return e.m_dwPrimary == dwPrimary; })) return p;
    if (const LanguageEntry* p =
            find([](const LanguageEntry& e) { return e.m_dwPrimary == platform::kPrimaryLangEnglish; }))
        return p;
    return aEntries.empty() ? nullptr : &aEntries.front();
}

// The section's "ResDll" names a file in the profile file's directory.
bool HasResourceFile(const std::filesystem::path& profileFile, const LanguageEntry* pEntry) {
    if (pEntry == nullptr) return false;
    const std::string strResDll = platform::profile::read_string(profileFile, pEntry->m_strSection, "ResDll");
    // Only a plain file name is joined, so the check cannot look outside the profile file's
    // directory.
    return IsPlainFileName(strResDll) && platform::file_exists(profileFile.parent_path() / strResDll);
}

std::optional<std::string> LanguageSectionOf(const std::filesystem::path& profileFile) {
    std::string strSection;
    // Uses a full path-sized buffer, so a section name too long for it is treated as no section.
    std::uint32_t dwSize = MAX_PATH_UNITS;
    if (GetLanguageSection(profileFile, strSection, dwSize) != LANGSECTION_OK) return std::nullopt;
    return strSection;
}

}  // namespace

int GetLanguageSection(const std::filesystem::path& profileFile, std::string& strSection, std::uint32_t& dwSize) {
    if (profileFile.empty()) return LANGSECTION_ERROR;
    const std::vector<LanguageEntry> aEntries = ReadLanguageEntries(profileFile);
    const LanguageEntry* pChosen = nullptr;
    // Each language's choice must have its resource file. If the user's language fails, US English
    // is tried before falling back to any entry.
    for (const std::uint16_t wLangId : {platform::user_default_lang_id(), platform::kLangIdEnglishUs}) {
        pChosen = ChooseFor(aEntries, wLangId);
        if (HasResourceFile(profileFile, pChosen)) break;
        pChosen = nullptr;
    }
    // As a last resort, takes the first entry in file order whose resource file exists.
    for (std::size_t i = 0; pChosen == nullptr && i < aEntries.size(); ++i) {
        if (HasResourceFile(profileFile, &aEntries[i])) pChosen = &aEntries[i];
    }
    if (pChosen == nullptr) return LANGSECTION_ERROR;
    // dwSize counts the terminator, so a 10-unit name needs 11, and 11 is what a too-small caller
    // receives.
    if (!platform::fits_utf16_buffer(pChosen->m_strSection, dwSize)) {
        dwSize = static_cast<std::uint32_t>(platform::utf16_length(pChosen->m_strSection) + 1);
        return LANGSECTION_TOO_SMALL;
    }
    strSection = pChosen->m_strSection;
    return LANGSECTION_OK;
}

// Returns empty when no section can be chosen, not only when the key is missing.
std::string ReadLanguageString(const std::filesystem::path& profileFile, std::string_view strKey) {
    const std::optional<std::string> strSection = LanguageSectionOf(profileFile);
    return strSection ? platform::profile::read_string(profileFile, *strSection, strKey) : std::string();
}

int ReadLanguageInt(const std::filesystem::path& profileFile, std::string_view strKey, int iDefault) {
    const std::optional<std::string> strSection = LanguageSectionOf(profileFile);
    return strSection ? platform::profile::read_int(profileFile, *strSection, strKey, iDefault) : iDefault;
}

}  // namespace vqr
