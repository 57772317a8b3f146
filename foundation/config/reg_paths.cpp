#include "foundation/config/reg_paths.h"

namespace vqr {

std::string DriverKeyPath(std::string_view strDriver) { return std::string(REG_DRIVER_KEY) + std::string(strDriver); }

}  // namespace vqr
