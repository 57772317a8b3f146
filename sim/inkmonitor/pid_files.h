#pragma once
// Where the ink monitor stand-in announces itself while its pop-up is up:
// "<root>/sim/inkmonitor/<pid>.pid", holding the mutex name. Tests and the gallery find the
// programs that the status window started through these files.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vqr::sim::inkmonitor {

std::filesystem::path pid_file(std::uint32_t pid);
// The process ids of the stand-ins whose pop-ups are up now.
std::vector<std::uint32_t> running();

}  // namespace vqr::sim::inkmonitor
