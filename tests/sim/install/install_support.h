#pragma once
// Runs vqrsim as a real program in the test's root, and reads back what it left there.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vqr::test {

inline constexpr const char* kDriver = "VQR Inkjet Series";
inline constexpr const char* kDriverKey = "Software\\KALMO\\VQR3\\Driver\\VQR Inkjet Series";

ChildProcess::Result run_tool(const std::string& tool, const std::vector<std::string>& args);
// "vqrsim --root <test root> install <args>"; fails the test when it does not succeed.
void install(const std::vector<std::string>& args = {});

std::filesystem::path driver_dir();
// Sets a driver value ("K_SICN", "DepExe", ...) in the installed package's data file, where the
// system reads it; fails the test when the value is not in the file. `alias` names the key of the
// entry ("DRV" the driver key, "INKORDER" its ink-order subkey).
void set_driver_value(const std::string& name, const std::string& value, const std::string& alias = "DRV");
std::filesystem::path install_dir();

}  // namespace vqr::test
