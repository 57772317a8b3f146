#pragma once
// The commands of vqrspool.
#include <cstdio>
#include <string>
#include <vector>

namespace vqr::tools::vqrspool {

// Runs `command` with the words after it; output goes to `out`, errors to `err`.
// Answers the exit code: 0 done, 1 the spooler refused, 2 a bad command line (UsageError).
int run_command(const std::string& command, const std::vector<std::string>& words, std::FILE* out, std::FILE* err);

// The usage text.
const char* usage();

}  // namespace vqr::tools::vqrspool
