#pragma once
// `vqrsim jobmon PRINTER`: the driver package's job follower. While the printer has jobs it holds
// the shared memory named by MonitorMapName(printer) and, at once and then once a second, stores
// the printer's status reply (as its first status channel renders it) in the printer's target key
// with "ComStatus" = 1, once the library has made that key; it ends when no job is left for the printer, or at once when another
// follower holds the memory. The memory's first four bytes hold the follower's process id.
#include <cstdio>
#include <string>
#include <vector>

namespace vqr::sim::progress {

int jobmon_main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// Starts `vqrsim jobmon PRINTER` in the background unless a follower already holds the memory.
// False when the program could not be started.
bool start_jobmon(const std::string& printer, std::FILE* err);

}  // namespace vqr::sim::progress
