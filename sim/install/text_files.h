#pragma once
// The package's text files: the driver's data file, the install data file and the profile.
#include <cstdio>
#include <string>

#include "sim/package/package.h"
#include "sim/package/render.h"

namespace vqr::sim {

// Writes the three files of the layout; answers the install data text written.
std::string write_text_files(const Layout& layout, const Vars& vars, std::FILE* out);

}  // namespace vqr::sim
