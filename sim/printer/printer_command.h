#pragma once
// "vqrsim printer NAME [COMMAND ARGS...]": shows or changes a virtual printer's state.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

// `args` are the words after "printer". Exit code 0 done, 1 failed, 2 bad command line.
int printer_main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// Applies one command of `vqrsim printer NAME` ("status 3", "inks ...") to `s`, without saving:
// empty when done, else the message for the user.
std::string change_state(PrinterState& s, std::span<const std::string> words);

}  // namespace vqr::sim::printer
