#pragma once
// libvqrmon.so loaded by path, as any host loads it, with the exports vqrstat calls.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/module/module.h"

namespace vqr::platform::stat_tool {

struct monitor_exports {
    int (*monitoring_start)(std::uint32_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                            const char16_t*, const char16_t*, const void*) = nullptr;
    int (*get_channel)(std::uint32_t*) = nullptr;
    int (*check_model_id)() = nullptr;
    int (*get_timer_value)(std::uint32_t, int*) = nullptr;
    int (*get_status)(int, int*, int*, int*, int*, int*) = nullptr;
    int (*monitoring_end)() = nullptr;
    int (*last_status_text)(char16_t*, int, char16_t*, int) = nullptr;
    int (*last_status_ink)(int, int*, int*, char16_t*, int) = nullptr;
    int (*get_printer_status2)(const char16_t*, std::uint8_t**, std::uint8_t*) = nullptr;
    void (*release_printer_status)(std::uint8_t*) = nullptr;
};

class monitor_library {
public:
    // nullopt with `error` set when the file does not load or lacks an export.
    static std::optional<monitor_library> load(const std::string& path, std::string& error);

    const monitor_exports& exports() const { return exports_; }

private:
    monitor_library(Module module, const monitor_exports& exports) : module_(std::move(module)), exports_(exports) {}

    Module module_;
    monitor_exports exports_;
};

}  // namespace vqr::platform::stat_tool
