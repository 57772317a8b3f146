#pragma once
// What the compiler writes: the C source that carries the blob into a module, and a Makefile-style
// dependency file listing the inputs.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::tools::vqrrc {

// C source defining the exported array `vqr_resources` in section ".vqr.resources".
std::string c_source(std::string_view blob);

// "<target>: <input> <input> ...", blanks and '$' escaped as Ninja and Make read them.
std::string depfile(const std::filesystem::path& target, const std::vector<std::filesystem::path>& inputs);

}  // namespace vqr::tools::vqrrc
