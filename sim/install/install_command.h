#pragma once
// "vqrsim install": the command line of the package installer.
#include <cstdio>
#include <string>
#include <vector>

namespace vqr::sim {

int install_main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace vqr::sim
