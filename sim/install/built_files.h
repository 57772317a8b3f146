#pragma once
// Copies the built programs and modules into the package under their configured names.
#include <cstdio>
#include <filesystem>

#include "sim/package/package.h"

namespace vqr::sim {

// Every row of package_files() whose build file exists is copied from `buildDir`; the others are
// reported as skipped. A file is replaced by renaming a finished copy over it, so a process that
// has the old one loaded keeps a whole file.
void install_built_files(const Layout& layout, const std::filesystem::path& buildDir, std::FILE* out);

}  // namespace vqr::sim
