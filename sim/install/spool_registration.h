#pragma once
// Registers the package's driver and printers with the spooler of the current root.
#include <cstdio>
#include <vector>

#include "sim/package/package.h"

namespace vqr::sim {

// Adds the driver (replacing a registration with other files when no printer uses it) and each
// printer on it (replacing a printer of that name on another driver or port). Throws
// std::runtime_error when the spooler refuses.
void register_with_spooler(const Layout& layout, const std::vector<PrinterSpec>& printers, std::FILE* out);

}  // namespace vqr::sim
