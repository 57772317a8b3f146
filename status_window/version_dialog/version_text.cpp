/*
 * Gathers registry facts about a printer's link library and turns them into the version dialog's
 * link text. ReadLinkVersionFacts reads the driver key and the TWAPI info key once into a
 * LINKVERSIONFACTS. GetLinkVersionText then decides from those facts alone, without reading the
 * registry itself, whether to show a version and how to combine the base and generation texts.
 */
#include "status_window/version_dialog/version_text.h"

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "link/check_bid.h"
#include "platform/core/text.h"

namespace vqr {

namespace {

constexpr const char* TWAPI_DEFAULT = "TWAPI.DLL";

bool IsFile(const std::string& strFile, const char* pszName) { return platform::equals_nocase(strFile, pszName); }

}  // namespace

LINKVERSIONFACTS ReadLinkVersionFacts(std::string_view strDriver, std::string_view strPrinter) {
    LINKVERSIONFACTS facts;
    facts.iGeneration = ReadTwapiVersionGeneration(strDriver, strPrinter);
    const RegistryKey driverKey(HKEY_LOCAL_MACHINE, DriverKeyPath(strDriver), false, KEY_READ);
    facts.bDriverKeyOpen = driverKey.isOpen();
    facts.strTwapiFile = driverKey.readString("TWAPI32", TWAPI_DEFAULT);
    // The default passed to readString covers an absent value; this line also covers a value that
    // is present but empty.
    if (facts.strTwapiFile.empty()) facts.strTwapiFile = TWAPI_DEFAULT;
    facts.dwSAgentType = driverKey.readDword("SAgentType", 0);
    facts.bNetworkAgent = !driverKey.readString("ADDNETWORK_NAME").empty();
    const RegistryKey infoKey(HKEY_LOCAL_MACHINE, REG_TWAPI_INFO, false, KEY_READ);
    facts.bInfoKeyOpen = infoKey.isOpen();
    facts.strTwapiVersion = infoKey.readString("TWAPIVersion");
    facts.strVersion = infoKey.readString("Version");
    facts.strTwapi4Version = infoKey.readString("TWAPI4Version");
    facts.strTwapi2Version = infoKey.readString("TWAPI2Version");
    return facts;
}

std::optional<std::string> GetLinkVersionText(const LINKVERSIONFACTS& facts) {
    // 1. Whether to show at all, and whether the printer is agent-free.
    int iGeneration = facts.iGeneration;
    // With no recorded generation the file name decides: TWAPI3.DLL hides the version and
    // TWAPI4.DLL counts as generation 4.
    if (iGeneration == 0) {
        if (IsFile(facts.strTwapiFile, "TWAPI3.DLL")) return std::nullopt;
        if (IsFile(facts.strTwapiFile, "TWAPI4.DLL")) iGeneration = 4;
    }
    bool bAgentFree = true;
    if (iGeneration == 3) return std::nullopt;
    // The agent check needs an open driver key. A nonzero SAgentType without a network name hides
    // the version; with one, the printer is not agent-free.
    if (iGeneration >= 4 && facts.bDriverKeyOpen && facts.dwSAgentType != 0) {
        if (!facts.bNetworkAgent) return std::nullopt;
        bAgentFree = false;
    }
    // 2. The base version.
    if (!facts.bInfoKeyOpen) return std::nullopt;
    const std::string strBase = facts.strTwapiVersion.empty() ? facts.strVersion : facts.strTwapiVersion;
    // An empty base hides the version only for a printer with an agent; agent-free printers go on
    // with an empty base.
    if (strBase.empty() && !bAgentFree) return std::nullopt;
    // 3. The generation's own version.
    const bool bTwapi2 = facts.iGeneration == 2 || (facts.iGeneration == 0 && IsFile(facts.strTwapiFile, "TWAPI2.DLL"));
    if (iGeneration != 4 && !bTwapi2) return strBase;
    const std::string& strOwn = iGeneration == 4 ? facts.strTwapi4Version : facts.strTwapi2Version;
    // For generation 4 with own "4.1", base "3.0" and a network agent, the text is "4.1 / 3.0";
    // without the agent it is "4.1". An empty own text without an agent gives "", which keeps the
    // controls and shows nothing.
    if (strOwn.empty()) return facts.bNetworkAgent ? strBase : std::string();
    if (facts.bNetworkAgent && !strBase.empty()) return strOwn + " / " + strBase;
    return strOwn;
}

}  // namespace vqr
