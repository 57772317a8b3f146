// The stand-in monitoring-agent control module. The agent's state per printer is one file under
// <root>/sim/sagent holding "1" (installed) or "2" (running); no file means not installed. A file
// ".delay-ms" there holding a number makes installing and uninstalling take that long, as a real
// agent's service changes do.
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "link/sagent_entry_points.h"
#include "platform/core/file.h"
#include "platform/core/root.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFailed = -1;

std::optional<fs::path> agent_file(const char* printer) {
    if (printer == nullptr || *printer == '\0') return std::nullopt;
    return vqr::platform::root_subdir("sim") / "sagent" / vqr::platform::object_file_name(printer);
}

void take_configured_time() {
    const auto text = vqr::platform::read_file(vqr::platform::root_subdir("sim") / "sagent" / ".delay-ms");
    const int ms = text ? std::atoi(text->c_str()) : 0;
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int agent_state(const fs::path& file) {
    const auto text = vqr::platform::read_file(file);
    if (!text) return 0;
    return *text == "2" ? 2 : 1;
}

int set_agent_state(const fs::path& file, const char* state) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return vqr::platform::write_file(file, state) ? 0 : kFailed;
}

}  // namespace

extern "C" {

int InstallSAgent(const char* printer) {
    const auto file = agent_file(printer);
    if (!file) return kFailed;
    take_configured_time();
    return agent_state(*file) ? 0 : set_agent_state(*file, "1");
}

int StartSAgent(const char* printer) {
    const auto file = agent_file(printer);
    if (!file || agent_state(*file) == 0) return kFailed;
    return set_agent_state(*file, "2");
}

int CheckSAgent(const char* printer) {
    const auto file = agent_file(printer);
    return file ? agent_state(*file) : kFailed;
}

int UninstallSAgent(const char* printer) {
    const auto file = agent_file(printer);
    if (!file) return kFailed;
    take_configured_time();
    std::error_code ec;
    fs::remove(*file, ec);
    return ec ? kFailed : 0;
}

}  // extern "C"
