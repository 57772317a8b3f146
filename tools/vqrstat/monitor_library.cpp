/*
 * Loads the monitor library from a path and fills a table of its exports by name, keeping the
 * loaded module and that table together in one monitor_library.
 */
#include "tools/vqrstat/monitor_library.h"

namespace vqr::tools::vqrstat {

using namespace vqr::platform;

namespace {

// Fn is deduced from the pointer field, so each export gets the function type declared for it; a
// missing export leaves the field null and names itself in `error`.
template <class Fn>
bool resolve(const Module& module, const char* name, Fn*& out, std::string& error) {
    out = module.function<Fn>(name);
    if (out == nullptr) error = std::string("the monitor library lacks ") + name;
    return out != nullptr;
}

}  // namespace

std::optional<monitor_library> monitor_library::load(const std::string& path, std::string& error) {
    std::optional<Module> module = Module::load(path);
    if (!module) {
        error = "cannot load the monitor library " + path;
        return std::nullopt;
    }
    monitor_exports e;
    // The && chain stops at the first missing export, so `error` names only that one and the later
    // fields stay null; any missing export fails the whole load.
    const bool complete = resolve(*module, "PrMonitoringStart", e.monitoring_start, error) &&
                          resolve(*module, "PrGetChannel", e.get_channel, error) &&
                          resolve(*module, "PrCheckModelID", e.check_model_id, error) &&
                          resolve(*module, "PrGetTimerValue", e.get_timer_value, error) &&
                          resolve(*module, "PrGetStatus", e.get_status, error) &&
                          resolve(*module, "PrMonitoringEnd", e.monitoring_end, error) &&
                          resolve(*module, "PrGetLastStatusText", e.last_status_text, error) &&
                          resolve(*module, "PrGetLastStatusInk", e.last_status_ink, error) &&
                          resolve(*module, "PrGetPrinterStatus2", e.get_printer_status2, error) &&
                          resolve(*module, "PrCheckGenuineCartridgeW", e.check_genuine_cartridge, error) &&
                          resolve(*module, "PrReleasePrinterStatus", e.release_printer_status, error);
    if (!complete) return std::nullopt;
    return monitor_library(std::move(*module), e);
}

}  // namespace vqr::tools::vqrstat
