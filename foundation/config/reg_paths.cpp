/*
 * Builds configuration key paths by appending a driver name or an ink number to fixed prefixes,
 * without checking length or content.
 */
#include "foundation/config/reg_paths.h"

#include "platform/core/format.h"

namespace vqr {

std::string DriverKeyPath(std::string_view strDriver) { return std::string(REG_DRIVER_KEY) + std::string(strDriver); }

std::string InkMonitorKeyPath(std::string_view strDriver) {
    return "Software\\KALMO\\" + std::string(strDriver) + " IC_JP";
}

std::string InkOrderKeyPath(std::string_view strDriver) {
    return "Software\\KALMO\\" + std::string(strDriver) + " IO_URL";
}

std::string PopupInkKeyPath(std::string_view strUserKey, int iInk) {
    // "%.2d" pads to at least two digits: ink 3 gives "\IC_JP\PopupInk03" and ink 12 gives
    // "\IC_JP\PopupInk12".
    return std::string(strUserKey) + platform::format("\\IC_JP\\PopupInk%.2d", iInk);
}

}  // namespace vqr
