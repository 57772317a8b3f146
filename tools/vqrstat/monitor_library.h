#pragma once
// libvqrmon.so loaded by path, as any host loads it, with the exports vqrstat calls.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/module/module.h"
#include "monitor_api/vqrmon.h"

namespace vqr::tools::vqrstat {

using namespace vqr::platform;

struct monitor_exports {
    PFN_PrMonitoringStart monitoring_start = nullptr;
    PFN_PrGetChannel get_channel = nullptr;
    PFN_PrCheckModelID check_model_id = nullptr;
    PFN_PrGetTimerValue get_timer_value = nullptr;
    PFN_PrGetStatus get_status = nullptr;
    PFN_PrMonitoringEnd monitoring_end = nullptr;
    PFN_PrGetLastStatusText last_status_text = nullptr;
    PFN_PrGetLastStatusInk last_status_ink = nullptr;
    PFN_PrGetPrinterStatus2 get_printer_status2 = nullptr;
    PFN_PrReleasePrinterStatus release_printer_status = nullptr;
    PFN_PrCheckGenuineCartridgeW check_genuine_cartridge = nullptr;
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

}  // namespace vqr::tools::vqrstat
