/*
 * Looks up the printable texts of a cartridge: its name from a resource string cut to 127 UTF-16
 * units, and its type text from the "InkInfo" section of the printer driver's data file.
 * GetCardridgeType finds that data file once per printer and keeps its path, so later calls for
 * the same printer skip the spooler query; asking for another printer looks it up again. Both
 * GetCardridgeTypeNum overloads are built on it: one puts the resource name in front of the type
 * text, the other breaks the type text into lines. The tables map type numbers to profile keys,
 * and ink codes to name strings and type numbers.
 */
#include "alerts/ink_info/prn_ink_info.h"

#include "foundation/config/driver_files.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"

namespace vqr {

namespace {

// Names and type texts live in buffers of 128 characters with their terminating zero.
constexpr std::size_t CARTRIDGE_TEXT_UNITS = 128;

// Counts UTF-16 units rather than bytes, because the limit is a buffer of UTF-16 units; a text
// already within the limit is returned as it came, with no conversion back.
std::string CutToUnits(const std::string& strText, std::size_t nUnits) {
    std::u16string text = platform::utf8_to_utf16(strText);
    if (text.size() <= nUnits) return strText;
    text.resize(nUnits);
    return platform::utf16_to_utf8(text);
}

}  // namespace

// Searched by iType until the row with a null key; that closing row is the end mark and its 0 is
// never compared.
const CARTRIDGETYPEROW g_CartridgeTypeTable[] = {
    {0, "BK"}, {1, "CL"},  {2, "CY"},  {3, "MA"},  {4, "YE"},   {5, "LC"},  {6, "LM"},  {7, "DY"},    {8, "PK"},
    {9, "LK"}, {10, "MK"}, {11, "RD"}, {12, "BL"}, {13, "LLK"}, {14, "CB"}, {15, "OR"}, {0, nullptr},
};

const CARTRIDGENAMEROW g_CartridgeNameTable[CARTRIDGE_POSITIONS] = {
    {5, 30665, 4}, {1, 30666, 0}, {6, 30667, 5}, {7, 30668, 6}, {4, 30669, 3}, {3, 30670, 2},
};

const CARTRIDGENAMEROW g_CombinedCartridgeTable[2] = {{1, 30666, 0}, {0, 30671, 1}};

// The first of the six rows with the code wins; the combined table is not searched here.
const CARTRIDGENAMEROW* FindCartridgeName(std::uint16_t wInkCode) {
    for (const CARTRIDGENAMEROW& row : g_CartridgeNameTable) {
        if (row.wInkCode == wInkCode) return &row;
    }
    return nullptr;
}

std::string CPrnInkInfo::GetCardridgeTypeName(int iStringId) const {
    const platform::res::ResourceModule* pModule = m_pModule != nullptr ? m_pModule : GetResourceModule();
    // The limit is 127 so the text plus its terminating zero fits the 128-unit buffer.
    return CutToUnits(platform::res::module_string(pModule, iStringId), CARTRIDGE_TEXT_UNITS - 1);
}

std::string CPrnInkInfo::GetCardridgeType(std::string_view strPrinter, int iType) {
    TraceScope scope("CPrnInkInfo::GetCardridgeType");
    // A failed lookup is kept as well (known, with an empty name), so later calls for the same
    // printer return empty without asking the spooler again.
    if (!m_bVifKnown || m_strPrinter != strPrinter) {
        const std::optional<DriverFiles> files = GetPrinterDriverFiles(strPrinter, 2);
        m_strPrinter = strPrinter;
        m_strVifName = files ? files->m_strDataFile : std::string();
        m_bVifKnown = true;
        TraceWrite(scope, "Vif Name = %s\n", m_strVifName.c_str());
    }
    if (m_strVifName.empty()) return {};
    for (const CARTRIDGETYPEROW* pRow = g_CartridgeTypeTable; pRow->pszKey != nullptr; ++pRow) {
        if (pRow->iType != iType) continue;
        std::u16string strBuffer(CARTRIDGE_TEXT_UNITS, u'\0');
        // The default is "", so a missing key returns length 0 and the caller sees no type text.
        const std::uint32_t nLength = platform::profile::get_private_profile_string(
            "InkInfo", pRow->pszKey, "", strBuffer.data(), static_cast<std::uint32_t>(strBuffer.size()), m_strVifName);
        // The returned length drops the unused zero units from the 128-unit buffer.
        strBuffer.resize(nLength);
        return platform::utf16_to_utf8(strBuffer);
    }
    return {};
}

bool CPrnInkInfo::GetCardridgeTypeNum(std::string_view strPrinter, int iStringId, int iType, std::string& strText) {
    TraceScope scope("CPrnInkInfo::GetCardridgeTypeNum");
    const std::string strType = GetCardridgeType(strPrinter, iType);
    if (strType.empty()) return false;
    const std::string strName = GetCardridgeTypeName(iStringId);
    TraceWrite(scope, "acCardridgeName = %s\n", strName.c_str());
    TraceWrite(scope, "acCardridgeType = %s\n", strType.c_str());
    // No separator goes between the two parts, e.g. name "Ink " and type "T1/T2" give "Ink T1/T2".
    strText = strName + strType;
    return true;
}

bool CPrnInkInfo::GetCardridgeTypeNum(std::string_view strPrinter, int iType, std::string& strText) {
    const std::string strType = GetCardridgeType(strPrinter, iType);
    if (strType.empty()) return false;
    // Cleared only once a type text exists, so on failure strText is untouched.
    strText.clear();
    for (const char c : strType) {
        // Each "/" becomes a line break, e.g. "T1/T2" gives "T1\r\nT2".
        if (c == '/') strText += "\r\n";
        else strText += c;
    }
    return true;
}

}  // namespace vqr
