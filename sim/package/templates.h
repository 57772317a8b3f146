#pragma once
// Texts of the package's INI files, filled by render().
#include <string_view>

namespace vqr::sim {

// The driver's data file, in the driver directory.
extern const std::string_view kDriverDataTemplate;
// The profile file, in the install directory: one section per model and per language.
extern const std::string_view kProfileTemplate;

}  // namespace vqr::sim
