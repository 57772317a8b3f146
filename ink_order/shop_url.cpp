/*
 * Reads per-driver addresses from registry keys under HKEY_LOCAL_MACHINE. The two ink-order
 * getters each open their own trace scope and share one reader. That reader resolves the driver
 * name, builds the "<driver> IO_URL" key path and reads one named value with read access.
 * ReadSupportURL opens the driver's "TS_URL" key and searches its subkeys for a "TSupportURL"
 * value. Key paths, value names and values of MAX_PATH_CHARS characters or more are refused.
 */
#include "ink_order/shop_url.h"

#include "foundation/config/driver_files.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"

namespace vqr {

namespace {

// Every part of a key path and every value read fits the driver's 260-character buffers.
constexpr std::size_t MAX_PATH_CHARS = 260;

// Clears strURL first, so every false return leaves it empty. A name that resolves to no driver
// fails before the registry is opened.
bool ReadInkOrderValue(const TraceScope& scope, std::string_view strValueName, std::string_view strName, int iKind,
                       std::string& strURL) {
    strURL.clear();
    const std::string strDriver = DriverNameOf(scope, strName, iKind);
    const std::string strKey = "software\\KALMO\\" + strDriver + " IO_URL";
    if (strDriver.empty() || strKey.size() >= MAX_PATH_CHARS || strValueName.size() >= MAX_PATH_CHARS) return false;
    const RegistryKey cKey(HKEY_LOCAL_MACHINE, strKey, false, KEY_READ);
    if (!cKey.isOpen()) {
        TraceWrite(scope, "can't open resigtry. (%s)\n", strKey.c_str());
        return false;
    }
    strURL = cKey.readString(strValueName);
    // A value too long for the driver's buffers counts as missing: one of 300 characters is
    // cleared and reported as a failed query.
    if (strURL.size() >= MAX_PATH_CHARS) strURL.clear();
    if (strURL.empty()) {
        TraceWrite(scope, "can't query value resigtry. (%s)\n", std::string(strValueName).c_str());
        return false;
    }
    return true;
}

}  // namespace

bool GetNewInkOrderURL(std::string_view strValueName, std::string_view strName, int iKind, std::string& strURL) {
    TraceScope scope("GetNewInkOrderURL");
    TraceWrite(scope, "GetNewInkOrderURL() : start");
    return ReadInkOrderValue(scope, strValueName, strName, iKind, strURL);
}

bool GetSmrtVendixIntroURL(std::string_view strValueName, std::string_view strName, int iKind, std::string& strURL) {
    TraceScope scope("GetSmrtVendixIntroURL");
    TraceWrite(scope, "GetSmrtVendixIntroURL() : start");
    return ReadInkOrderValue(scope, strValueName, strName, iKind, strURL);
}

// The key is opened before the driver name is checked, but an empty name still yields nullopt.
std::optional<std::string> ReadSupportURL(std::string_view strDriver) {
    const RegistryKey cKey(HKEY_LOCAL_MACHINE, "software\\KALMO\\" + std::string(strDriver) + " TS_URL", false,
                           KEY_READ);
    if (strDriver.empty() || !cKey.isOpen()) return std::nullopt;
    const auto Read = [&cKey](std::string_view strSubkey) {
        RegistryKey cSub;
        if (!cSub.openSubkey(cKey, strSubkey, KEY_READ)) return std::string();
        std::string strURL = cSub.readString("TSupportURL");
        return strURL.size() < MAX_PATH_CHARS ? strURL : std::string();
    };
    std::string strURL = Read("E");
    // Stops at the first subkey with a non-empty address, or when enumeration returns an empty
    // name past the last subkey.
    for (std::uint32_t i = 0; strURL.empty(); ++i) {
        const std::string strSubkey = cKey.enumSubkey(i);
        if (strSubkey.empty()) break;
        strURL = Read(strSubkey);
    }
    return strURL;
}

}  // namespace vqr
