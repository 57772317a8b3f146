#pragma once
// The ink-shop module stand-in's log under the root: "<root>/sim/inkshop.log", one line per
// printer it was told is gone (UTF-8).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::sim::inkshop {

std::filesystem::path log_file();
void log_closed_printer(std::string_view printer);
std::vector<std::string> closed_printers();

}  // namespace vqr::sim::inkshop
