/*
 * Resolves a printer name into a printer_identity by chaining lookups. The spooler gives the
 * printer, driver and port names, the driver's "ModelID" value gives the model, and GetPrnDllPath
 * gives the monitor library. A failing step sets `error` to a message naming what was missing and
 * returns nullopt, so each later step runs only on results that were found.
 */
#include "tools/vqrstat/printer_identity.h"

#include "foundation/profile/install_profile.h"
#include "platform/spooler/spooler.h"

namespace vqr::tools::vqrstat {

using namespace vqr::platform;

std::optional<printer_identity> find_printer(const std::string& name, std::string& error) {
    const auto spooler = platform::spool::spooler();
    if (spooler == nullptr) {
        error = "the spooler of this root cannot be opened";
        return std::nullopt;
    }
    platform::spool::PrinterHandle handle;
    platform::spool::PrinterInfo info;
    if (spooler->open_printer(name, handle) != 0 || handle.get_printer(info) != 0) {
        error = "unknown printer \"" + name + "\"";
        return std::nullopt;
    }
    printer_identity id{info.printerName, info.driverName, info.portName, {}, {}};
    id.model = GetDriverValue(id.driver, id.printer, "ModelID");
    if (id.model.empty()) {
        error = "the driver \"" + id.driver + "\" names no model";
        return std::nullopt;
    }
    // A path that is empty or does not start with '/' counts as no library, even when
    // GetPrnDllPath reports success.
    if (!GetPrnDllPath(id.driver, id.model, id.printer, id.monitor_library) ||
        id.monitor_library.empty() || id.monitor_library[0] != '/') {
        error = "the driver \"" + id.driver + "\" has no monitor library";
        return std::nullopt;
    }
    return id;
}

}  // namespace vqr::tools::vqrstat
