/*
 * Names and lists the files "<pid>.pid" in the root's sim/inkmonitor folder. pid_file gives the
 * path for one process. running() gathers the pids from the names of the files present, and only
 * names that are all decimal digits count.
 */
#include "sim/inkmonitor/pid_files.h"

#include <charconv>
#include <string>
#include <system_error>

#include "platform/core/root.h"

namespace vqr::sim::inkmonitor {

namespace fs = std::filesystem;

namespace {

fs::path folder() { return platform::root_subdir("sim") / "inkmonitor"; }

}  // namespace

fs::path pid_file(std::uint32_t pid) { return folder() / (std::to_string(pid) + ".pid"); }

std::vector<std::uint32_t> running() {
    std::vector<std::uint32_t> pids;
    std::error_code ec;
    // When the folder does not exist, ec is set, the loop does not run, and the list comes back
    // empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder(), ec)) {
        if (entry.path().extension() != ".pid") continue;
        const std::string stem = entry.path().stem().string();
        std::uint32_t pid = 0;
        const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), pid);
        if (error == std::errc{} && end == stem.data() + stem.size()) pids.push_back(pid);
    }
    return pids;
}

}  // namespace vqr::sim::inkmonitor
