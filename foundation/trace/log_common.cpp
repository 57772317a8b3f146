#include "foundation/trace/log_common.h"

#include <atomic>

#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/root.h"

namespace vqr {
namespace {

std::atomic<LogTickSource> g_pfnTickSource{nullptr};

}  // namespace

void SetLogTickSource(LogTickSource source) { g_pfnTickSource.store(source); }

std::uint32_t LogTickCount() {
    const LogTickSource source = g_pfnTickSource.load();
    return source ? source() : platform::tick_count();
}

std::string FormatLogTime(std::uint32_t tick) {
    return platform::format("%5u:%02u.%03u; ", tick / 60000u, tick / 1000u % 60u, tick % 1000u);
}

std::filesystem::path LogFilePath(std::string_view fileName) {
    const std::filesystem::path appData = platform::common_appdata_dir();
    if (!platform::directory_exists(appData)) return platform::root_dir() / fileName;
    const std::filesystem::path folder = appData / "KALMO" / "VQR3";
    // A folder that cannot be made shows later as a file that cannot be opened: the record is dropped.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder / fileName;
}

}  // namespace vqr
