#include "foundation/config/reg_paths.h"

namespace vqr {

std::string DriverKeyPath(std::string_view strDriver) { return std::string(REG_DRIVER_KEY) + std::string(strDriver); }

std::string InkMonitorKeyPath(std::string_view strDriver) {
    return "Software\\KALMO\\" + std::string(strDriver) + " IC_JP";
}

}  // namespace vqr
