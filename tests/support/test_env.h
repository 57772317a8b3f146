#pragma once
// What every test may use: its own root directory and the paths of the built programs.
#include <filesystem>
#include <string>

namespace vqr::test {

// The root directory made for the running test (also in $VQR_ROOT).
std::filesystem::path test_root();

// Built program and library paths (build/bin, build/lib) and the source tree.
std::filesystem::path bin_dir();
std::filesystem::path lib_dir();
std::filesystem::path source_dir();

}  // namespace vqr::test
