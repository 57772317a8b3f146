#pragma once
// The link library version text of the version information dialog (control 292): what the
// configuration says about the printer's link library, and the text that follows from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vqr {

struct LINKVERSIONFACTS {
    int iGeneration = 0;           // from "TWAPI_VERSION": 1-3, 4 for 4 or more, 0 when absent
    std::string strTwapiFile;      // "TWAPI32", "TWAPI.DLL" when absent
    bool bDriverKeyOpen = false;   // HKLM driver key
    std::uint32_t dwSAgentType = 0;
    bool bNetworkAgent = false;    // "ADDNETWORK_NAME" not empty
    bool bInfoKeyOpen = false;     // HKLM "Software\\KALMO\\TWAPIInfo"
    std::string strTwapiVersion;   // its "TWAPIVersion"
    std::string strVersion;        // its "Version"
    std::string strTwapi4Version;  // its "TWAPI4Version"
    std::string strTwapi2Version;  // its "TWAPI2Version"
};

// Reads the facts for a printer of the driver.
LINKVERSIONFACTS ReadLinkVersionFacts(std::string_view strDriver, std::string_view strPrinter);

// The text (without "Ver. "); nullopt when the version is not shown. An empty text is shown as
// nothing but keeps the controls.
std::optional<std::string> GetLinkVersionText(const LINKVERSIONFACTS& facts);

}  // namespace vqr
