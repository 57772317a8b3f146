#pragma once
// CPrnInkInfo: the printable name of a cartridge. The name text comes from the resource module,
// the type text (the cartridge's product numbers, "/" between several) from section "InkInfo" of
// the printer driver's data file, which is found once per printer through the spooler.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/resource/module.h"

namespace vqr {

// Cartridge type numbers and their keys in section "InkInfo" (null ends the table).
struct CARTRIDGETYPEROW {
    int iType;
    const char* pszKey;
};
extern const CARTRIDGETYPEROW g_CartridgeTypeTable[];

// The cartridge of each of the six ink positions: its ink code, name string and type number.
struct CARTRIDGENAMEROW {
    std::uint16_t wInkCode;
    int iNameString;
    int iType;
};
inline constexpr int CARTRIDGE_POSITIONS = 6;
extern const CARTRIDGENAMEROW g_CartridgeNameTable[CARTRIDGE_POSITIONS];
// The cartridges of a printer with two: black, and one colour cartridge holding every colour ink.
extern const CARTRIDGENAMEROW g_CombinedCartridgeTable[2];
// The row of an ink code, or null.
const CARTRIDGENAMEROW* FindCartridgeName(std::uint16_t wInkCode);

class CPrnInkInfo {
public:
    // Names come from `pModule`, or from the library's resource module when it is null.
    explicit CPrnInkInfo(const platform::res::ResourceModule* pModule = nullptr) : m_pModule(pModule) {}

    // String `iStringId` of the resource module, at most 127 characters.
    std::string GetCardridgeTypeName(int iStringId) const;
    // The name text followed by the type text of `iType`; false (and `strText` untouched) when the
    // printer's data file or its type key is missing.
    bool GetCardridgeTypeNum(std::string_view strPrinter, int iStringId, int iType, std::string& strText);
    // The type text alone, one product number a line ("\r\n" for each "/").
    bool GetCardridgeTypeNum(std::string_view strPrinter, int iType, std::string& strText);

    // The type text of `iType` from the printer's data file as it stands; empty when there is none.
    std::string GetCardridgeType(std::string_view strPrinter, int iType);

private:

    const platform::res::ResourceModule* m_pModule;
    std::string m_strPrinter;  // the printer m_strVifName belongs to
    std::string m_strVifName;
    bool m_bVifKnown = false;
};

}  // namespace vqr
