#pragma once
// "vqrsim printer NAME [COMMAND ARGS...]": shows or changes a virtual printer's state.
#include <cstdio>
#include <string>
#include <vector>

namespace vqr::sim::printer {

// `args` are the words after "printer". Exit code 0 done, 1 failed, 2 bad command line.
int printer_main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace vqr::sim::printer
