/*
 * Decides which link library generation a printer's driver binds and whether monitoring is
 * allowed. The constructor stores the names and runs JudgementBiDirectionalModule. That method
 * prefers the driver's TWAPI_VERSION and otherwise matches the TWAPI32 file name against
 * kGenerationNames. IsMonitoringAllowed then branches on the stored generation: generations 1, 2
 * and 4 each consult their own agent registry key.
 */
#include "link/check_bid.h"

#include <array>

#include "foundation/config/dat_reader.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "link/s_agent_control.h"
#include "platform/core/text.h"

namespace vqr {

namespace {

// The generation a "TWAPI32" file name stands for, searched in order; ended by a sentinel row.
struct GenerationName {
    const char* pszPart;
    int iGeneration;
};
// Rows are matched in order by a case-insensitive substring search. "twapi4.dll" gives 4, while a
// name that matches no part reaches the sentinel and gives 1.
constexpr std::array<GenerationName, 4> kGenerationNames = {{
    {"TWAPI4", 4},
    {"TWAPI3", 3},
    {"TWAPI2", 2},
    {nullptr, 1},
}};

constexpr std::uint32_t kNotFound = 0xFFFFFFFF;

bool AllowMonitoringValue(const char* pszKey) {
    return RegistryKey(HKEY_LOCAL_MACHINE, pszKey, false, KEY_READ).readDword("AllowMonitoring", 0) != 0;
}

}  // namespace

int ReadTwapiVersionGeneration(std::string_view strDriver, std::string_view strPrinter) {
    const std::uint32_t dwVersion =
        DatReader().GetPrivateRegDword(DatSource::Of(strPrinter, strDriver), DriverKeyPath(strDriver), "TWAPI_VERSION");
    if (dwVersion == 0 || dwVersion == kNotFound) return 0;
    // A stored version of 7 gives 4; 2 gives 2.
    return dwVersion >= 4 ? 4 : static_cast<int>(dwVersion);
}

CCheckBid::CCheckBid(std::string_view strDriver, std::string_view strPrinter)
    : m_strDriverName(strDriver), m_strPrinterName(strPrinter) {
    JudgementBiDirectionalModule(strDriver, strPrinter);
}

CCheckBid::~CCheckBid() = default;

void CCheckBid::JudgementBiDirectionalModule(std::string_view strDriver, std::string_view strPrinter) {
    // Reset first, so a rerun with empty names falls back to generation 1.
    m_iGeneration = 1;
    if (strDriver.empty() || strPrinter.empty()) return;
    if (const int iGeneration = ReadTwapiVersionGeneration(strDriver, strPrinter); iGeneration != 0) {
        m_iGeneration = iGeneration;
        return;
    }
    const std::string strTwapi =
        DatReader().GetPrivateRegString(DatSource::Of(strPrinter, strDriver), DriverKeyPath(strDriver), "TWAPI32");
    for (const GenerationName& row : kGenerationNames) {
        if (row.pszPart == nullptr || platform::find_nocase(strTwapi, row.pszPart) != std::string::npos) {
            m_iGeneration = row.iGeneration;
            return;
        }
    }
}

bool CCheckBid::IsMonitoringAllowed() const {
    switch (m_iGeneration) {
        case 1: return RegistryKey(HKEY_LOCAL_MACHINE, REG_SAGENT, false, KEY_READ).isOpen();
        case 2: return AllowMonitoringValue(REG_SAGENT2);
        case 4: {
            CSAgentControl cAgent(m_strDriverName, m_strPrinterName);
            // An unbound agent falls back to its AllowMonitoring registry value; a bound one
            // allows only check results 1 and 2.
            if (!cAgent.IsBound()) return AllowMonitoringValue(REG_SAGENT4);
            const int iCheck = cAgent.CheckSAgent(m_strPrinterName);
            return iCheck == 1 || iCheck == 2;
        }
        // Generation 3 and any other value never allow monitoring.
        default: return false;
    }
}

}  // namespace vqr
