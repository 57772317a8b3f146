#pragma once
// Writes the registry values the install data file defines, as the driver's installer does.
#include <cstdio>
#include <string>

#include "sim/package/package.h"
#include "sim/package/render.h"

namespace vqr::sim {

// Parses `installData` with the system's own install data reader (DRIVERDIR being the layout's
// driver directory) and writes, under HKEY_LOCAL_MACHINE, every value it keeps for the rows of
// the package's install data table. Throws std::runtime_error when the text does not load or a
// value cannot be written.
void write_registry_values(const std::string& installData, const Layout& layout, const Vars& vars, std::FILE* out);

}  // namespace vqr::sim
