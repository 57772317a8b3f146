#pragma once
// `vqrsim job PRINTER add|list|cancel ...`: spools jobs on the virtual printer and shows them.
#include <cstdio>
#include <string>
#include <vector>

namespace vqr::sim::progress {

int job_main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace vqr::sim::progress
