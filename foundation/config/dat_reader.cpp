/*
 * Reads a driver's install data file and answers registry-style lookups from it.
 * FindInstallDataFile locates the file through the driver's files, and LoadSource reads and
 * decodes it. Load parses the first "[Install]" section: REGPATH lines map an alias to a key path,
 * and REGENTER lines give an alias, a value name, a datum and optional system filters. Load fills
 * two lists, each guarded by its own mutex. Find maps a key path to its alias, then the alias and
 * value name to an entry; FindString and FindDword accept only entries of their own type. The
 * GetPrivateReg methods reload the file before every lookup.
 */
#include "foundation/config/dat_reader.h"

#include <charconv>

#include "foundation/config/driver_files.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/sysinfo.h"
#include "platform/core/text.h"
#include "platform/profile/encoding.h"

namespace vqr {

namespace {

using platform::trim;

constexpr std::string_view INSTALL_SECTION = "[Install]";
constexpr std::string_view HKLM_PREFIX = "HKEY_LOCAL_MACHINE\\";

// Operating-system filters of "REGENTER" lines, searched in order; the empty name ends the table.
struct OsFilter {
    const char* pszName;
    bool (*pfnMatches)(const platform::OsVersion& os);
};
const OsFilter OS_FILTERS[] = {
    {"ALL", [](const platform::OsVersion&) { return true; }},
    {"WIN9X", [](const platform::OsVersion& os) { return !os.ntFamily; }},
    {"WINNT", [](const platform::OsVersion& os) { return os.ntFamily; }},
    {"WINNT40", [](const platform::OsVersion& os) { return os.ntFamily && os.major == 4; }},
    {"WIN2000", [](const platform::OsVersion& os) { return os.ntFamily && os.major >= 5; }},
    {"WIN2KLATER",
     [](const platform::OsVersion& os) { return os.ntFamily && (os.major > 5 || (os.major == 5 && os.minor >= 1)); }},
    // The install data files describe the 32-bit build of the system.
    {"BUILD32", [](const platform::OsVersion&) { return true; }},
    {"BUILD64", [](const platform::OsVersion&) { return false; }},
    {"", nullptr},
};

bool FilterMatches(std::string_view strFilter) {
    const platform::OsVersion os = platform::os_version();
    for (const OsFilter* p = OS_FILTERS; p->pfnMatches != nullptr; ++p) {
        if (platform::equals_nocase(strFilter, p->pszName)) return p->pfnMatches(os);
    }
    // A filter name that is not in the table never matches.
    return false;
}

// Splits a value into fields at commas. A field that starts with a double quote runs to its
// closing quote and may hold commas; two quotes in a row inside it stand for one. Fields keep
// their enclosing quotes (removed where a field is used as text).
std::vector<std::string> SplitFields(std::string_view strValue) {
    // For example, `"a,b", 1` splits into `"a,b"` and `1`. Inside quotes, `"say ""hi"""` collapses
    // to `"say "hi""`.
    std::vector<std::string> aFields;
    std::size_t i = 0;
    while (true) {
        while (i < strValue.size() && (strValue[i] == ' ' || strValue[i] == '\t')) ++i;
        std::string strField;
        if (i < strValue.size() && strValue[i] == '"') {
            strField += '"';
            ++i;
            while (i < strValue.size()) {
                if (strValue[i] == '"') {
                    if (i + 1 < strValue.size() && strValue[i + 1] == '"') {
                        strField += '"';
                        i += 2;
                        continue;
                    }
                    strField += '"';
                    ++i;
                    break;
                }
                strField += strValue[i++];
            }
        }
        // Text after a closing quote, up to the next comma, joins the same field. For example,
        // `"a"b,c` gives `"a"b` and `c`.
        const std::size_t nComma = strValue.find(',', i);
        const std::size_t nEnd = nComma == std::string_view::npos ? strValue.size() : nComma;
        strField += strValue.substr(i, nEnd - i);
        aFields.emplace_back(trim(strField));
        // An empty value still yields one empty field, and a trailing comma yields an empty last
        // field: "a," gives "a" and "".
        if (nComma == std::string_view::npos) break;
        i = nComma + 1;
    }
    return aFields;
}

std::string Unquote(std::string_view strText) {
    if (strText.size() >= 2 && strText.front() == '"' && strText.back() == '"') strText = strText.substr(1, strText.size() - 2);
    return std::string(strText);
}

bool IsQuoted(std::string_view strText) { return strText.size() >= 2 && strText.front() == '"' && strText.back() == '"'; }

// A DWORD datum: base 16 after "0x" or "0X", else base 10; the whole text must be the number.
std::optional<std::uint32_t> ParseDword(std::string_view strText) {
    int iBase = 10;
    // A bare "0x" is too short for this branch. It then fails in base 10, because parsing stops at
    // the 'x'.
    if (strText.size() > 2 && strText[0] == '0' && (strText[1] == 'x' || strText[1] == 'X')) {
        iBase = 16;
        strText.remove_prefix(2);
    }
    std::uint32_t dwValue = 0;
    const auto [pEnd, ec] = std::from_chars(strText.data(), strText.data() + strText.size(), dwValue, iBase);
    // For example, "0x1F" gives 31. A leading '-' or a value above 4294967295 fails, since the
    // target type is unsigned.
    if (strText.empty() || ec != std::errc() || pEnd != strText.data() + strText.size()) return std::nullopt;
    return dwValue;
}

// Expands a string datum; empty when it gives nothing.
std::string ExpandString(std::string_view strText, std::string_view strDriverDir) {
    struct Macro {
        std::string_view strName;
        std::string strDir;
    };
    const Macro aMacros[] = {{"DRIVERDIR", std::string(strDriverDir)}, {"SYSTEMDIR", GetSystemDirectory()}};
    const std::string strUpper = platform::ascii_upper(strText);
    for (const Macro& macro : aMacros) {
        // A datum equal to a macro name, ignoring case, yields that directory alone.
        if (strUpper == macro.strName) return macro.strDir;
    }
    for (const Macro& macro : aMacros) {
        // This search is case-sensitive, and DRIVERDIR is tried before SYSTEMDIR. For example,
        // DRIVERDIR+"\x.dll" gives the directory followed by \x.dll with no separator added.
        // Anything after the macro that does not start with '+' gives empty, which Load drops.
        const std::size_t nAt = strText.find(macro.strName);
        if (nAt == std::string_view::npos) continue;
        std::string_view strRest = strText.substr(nAt + macro.strName.size());
        if (strRest.empty() || strRest.front() != '+') return {};
        const std::string strTail(trim(Unquote(strRest.substr(1))));
        return strTail.empty() ? std::string() : macro.strDir + strTail;
    }
    // Without a macro, only the enclosing quotes are removed. A quoted empty string gives empty
    // and is dropped.
    return Unquote(strText);
}

}  // namespace

std::optional<std::filesystem::path> FindInstallDataFile(const DatSource& source) {
    const std::optional<DriverFiles> files = source.m_eKind == DatSource::PRINTER
                                                 ? GetPrinterDriverFiles(source.m_strName)
                                                 : GetInstalledDriverFiles(source.m_strName, false);
    if (!files || files->m_strDriverDir.empty()) return std::nullopt;
    const std::string strName = ReadDriverDataValue(*files, "SADatI");
    // The name comes from a data file; it may only name a file inside the driver directory.
    if (!IsPlainFileName(strName)) return std::nullopt;
    // The name is joined to the driver directory as text with "/".
    return std::filesystem::path(files->m_strDriverDir + "/" + strName);
}

std::string GetSystemDirectory() { return (platform::root_dir() / "System32").string(); }

bool DatReader::Load(std::string_view strText, std::string_view strDriverDir) {
    std::vector<RegPath> aRegPath;
    std::vector<RegEnter> aRegEnter;
    bool bInSection = false;
    std::size_t nPos = 0;
    // The <= also handles a last line without "\n". nPos then becomes size + 1, which ends the
    // loop.
    while (nPos <= strText.size()) {
        const std::size_t nEol = strText.find('\n', nPos);
        std::string_view strLine = strText.substr(nPos, nEol == std::string_view::npos ? std::string_view::npos : nEol - nPos);
        nPos = nEol == std::string_view::npos ? strText.size() + 1 : nEol + 1;
        // A ';' starts a comment anywhere in the line, even inside quotes.
        strLine = strLine.substr(0, strLine.find(';'));
        strLine = trim(strLine);
        if (strLine.empty()) continue;
        if (strLine.front() == '[') {
            // Only the first "Install" section counts; a later header ends it.
            if (bInSection) break;
            // A header other than "[Install]" clears the flag, so its lines are skipped.
            bInSection = platform::equals_nocase(strLine, INSTALL_SECTION);
            continue;
        }
        if (!bInSection) continue;
        const std::size_t nEq = strLine.find('=');
        if (nEq == std::string_view::npos) continue;
        const std::string_view strKey = trim(strLine.substr(0, nEq));
        const std::vector<std::string> aFields = SplitFields(trim(strLine.substr(nEq + 1)));
        if (platform::equals_nocase(strKey, "REGPATH")) {
            if (aFields.size() < 2 || aFields[0].empty()) continue;
            const std::string strPath = Unquote(aFields[1]);
            const std::size_t nAt = strPath.find(HKLM_PREFIX);
            // There must be text after the prefix. For example, "HKEY_LOCAL_MACHINE\Software\X"
            // keeps "Software\X", and anything before the prefix is dropped.
            if (nAt == std::string::npos || nAt + HKLM_PREFIX.size() >= strPath.size()) continue;
            aRegPath.push_back({aFields[0], strPath.substr(nAt + HKLM_PREFIX.size())});
        } else if (platform::equals_nocase(strKey, "REGENTER")) {
            if (aFields.size() < 3) continue;
            // The alias stays as raw field text, the same form REGPATH stored it in, so the two
            // compare alike.
            RegEnter entry{aFields[0], Unquote(aFields[1]), false, {}, 0};
            if (entry.m_strValueName.empty()) continue;
            bool bAnyFilter = false;
            bool bMatched = false;
            // Filters start at the fourth field and stop at the first empty one. No filters admits
            // the line; otherwise at least one must match.
            for (std::size_t i = 3; i < aFields.size() && !aFields[i].empty(); ++i) {
                bAnyFilter = true;
                bMatched = bMatched || FilterMatches(aFields[i]);
            }
            if (bAnyFilter && !bMatched) continue;
            const std::string& strData = aFields[2];
            // The datum is a string when it names a macro in any case or is quoted. Anything else
            // must parse as a DWORD or the line is dropped.
            entry.m_bString = platform::find_nocase(strData, "DRIVERDIR") != std::string::npos ||
                              platform::find_nocase(strData, "SYSTEMDIR") != std::string::npos || IsQuoted(strData);
            if (entry.m_bString) {
                entry.m_strText = ExpandString(strData, strDriverDir);
                if (entry.m_strText.empty()) continue;
            } else {
                const std::optional<std::uint32_t> dwValue = ParseDword(strData);
                if (!dwValue) continue;
                entry.m_dwValue = *dwValue;
            }
            // A later line for the same alias and value name overrides the one just before it.
            if (!aRegEnter.empty() && aRegEnter.back().m_strAlias == entry.m_strAlias &&
                aRegEnter.back().m_strValueName == entry.m_strValueName)
                aRegEnter.pop_back();
            aRegEnter.push_back(std::move(entry));
        }
    }
    const bool bLoaded = !aRegPath.empty() && !aRegEnter.empty();
    // Parsing ran without locks; scoped_lock takes both mutexes together only to swap the lists
    // in. A failed load empties both lists.
    std::scoped_lock lock(m_csRegPath, m_csRegEnter);
    m_aRegPath = bLoaded ? std::move(aRegPath) : std::vector<RegPath>();
    m_aRegEnter = bLoaded ? std::move(aRegEnter) : std::vector<RegEnter>();
    return bLoaded;
}

bool DatReader::LoadSource(const DatSource& source) {
    const std::optional<std::filesystem::path> file = FindInstallDataFile(source);
    const std::optional<std::string> bytes = file ? platform::read_file(*file) : std::nullopt;
    // A missing or unreadable file still calls Load with empty text, which clears the lists left
    // by an earlier load.
    if (!bytes) return Load({}, {});
    // The file's folder is the directory that DRIVERDIR expands to.
    return Load(platform::profile::decode_text(*bytes).text, file->parent_path().string());
}

std::optional<DatReader::RegEnter> DatReader::Find(std::string_view strKeyPath, std::string_view strValueName) const {
    std::string strAlias;
    {
        std::lock_guard lock(m_csRegPath);
        for (const RegPath& path : m_aRegPath) {
            if (platform::equals_nocase(path.m_strPath, strKeyPath)) {
                strAlias = path.m_strAlias;
                break;
            }
        }
    }
    // REGPATH aliases are never empty, so an empty alias means no path matched.
    if (strAlias.empty()) return std::nullopt;
    std::lock_guard lock(m_csRegEnter);
    // The first entry matching alias and value name, both ignoring case, is returned as a copy.
    for (const RegEnter& entry : m_aRegEnter) {
        if (platform::equals_nocase(entry.m_strAlias, strAlias) &&
            platform::equals_nocase(entry.m_strValueName, strValueName))
            return entry;
    }
    return std::nullopt;
}

std::optional<std::string> DatReader::FindString(std::string_view strKeyPath, std::string_view strValueName) const {
    const std::optional<RegEnter> entry = Find(strKeyPath, strValueName);
    if (!entry || !entry->m_bString) return std::nullopt;
    return entry->m_strText;
}

std::optional<std::uint32_t> DatReader::FindDword(std::string_view strKeyPath, std::string_view strValueName) const {
    const std::optional<RegEnter> entry = Find(strKeyPath, strValueName);
    if (!entry || entry->m_bString) return std::nullopt;
    return entry->m_dwValue;
}

std::string DatReader::GetPrivateRegString(const DatSource& source, std::string_view strKeyPath,
                                           std::string_view strValueName) {
    // Empty means either no usable file or no string entry. Load drops entries with empty text, so
    // a found string is never empty.
    if (!LoadSource(source)) return {};
    return FindString(strKeyPath, strValueName).value_or(std::string());
}

std::uint32_t DatReader::GetPrivateRegDword(const DatSource& source, std::string_view strKeyPath,
                                            std::string_view strValueName) {
    // A datum of 0xFFFFFFFF reads the same as a missing entry.
    if (!LoadSource(source)) return 0xFFFFFFFFu;
    return FindDword(strKeyPath, strValueName).value_or(0xFFFFFFFFu);
}

}  // namespace vqr
