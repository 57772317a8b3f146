#pragma once
// A monitoring session driven through the exports in a host's order: PrMonitoringStart,
// PrGetChannel and PrCheckModelID when opened, PrGetTimerValue, PrGetStatus per poll,
// PrMonitoringEnd when closed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/vqrstat/monitor_library.h"
#include "tools/vqrstat/printer_identity.h"

namespace vqr::tools::vqrstat {

using namespace vqr::platform;

struct ink_reading {
    std::string name;
    int code = 0;
    int level = 0;  // 0-100, or 253 cartridge error, 254 end, 255 not available
};

struct poll_result {
    int result = 0;  // PrGetStatus: 1 a status, 0 no status, -1 failure
    int real = 0;
    int simple = 0;
    int popup = 0;
    int sound = 0;
    int printing = 0;
    std::string text;
    std::string message;
    std::vector<ink_reading> inks;
};

class monitor_session {
public:
    // Starts the session and opens the status channel; `opened()` tells whether it started.
    // Problems that still allow polling are appended to `warnings`.
    monitor_session(const monitor_exports& exports, const printer_identity& printer, std::vector<std::string>& warnings);
    ~monitor_session();
    monitor_session(const monitor_session&) = delete;
    monitor_session& operator=(const monitor_session&) = delete;

    bool opened() const { return opened_; }
    // The printer's polling interval in seconds; nullopt when it has none.
    std::optional<unsigned> interval() const;
    poll_result poll() const;

private:
    const monitor_exports& exports_;
    bool opened_ = false;
    std::uint32_t channel_ = 0;
};

}  // namespace vqr::tools::vqrstat
