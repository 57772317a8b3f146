#pragma once
// What the ink-order program stand-in was started with: one file per start,
// "<root>/sim/inkorder/<pid>.req", of "name=value" lines (mode, printer, driver, model, port,
// levels, colours, codes). Tests, the gallery and the demo read them back.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vqr::sim::inkorder {

using Request = std::map<std::string, std::string>;

std::filesystem::path request_file(std::uint32_t pid);
// Writes a start's request; false when it cannot be written.
bool record(std::uint32_t pid, const Request& request);
// Every recorded start, oldest first.
std::vector<Request> requests();
// The process ids of the recorded starts.
std::vector<std::uint32_t> recorded_pids();

}  // namespace vqr::sim::inkorder
