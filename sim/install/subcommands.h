#pragma once
// The subcommands of vqrsim: one row each, so a stand-in adds its command with one line.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vqr::sim {

// Runs with the words after the subcommand's name; answers the exit code (0 done, 1 failed,
// 2 bad command line). Output goes to `out`, messages to `err`.
using SubcommandFn = int (*)(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

struct Subcommand {
    const char* name;
    const char* summary;  // one line for the usage text
    SubcommandFn run;
};

std::span<const Subcommand> subcommands();

}  // namespace vqr::sim
