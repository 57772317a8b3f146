/*
 * Registers the package driver and then each printer with the spooler of the current root so that
 * repeated runs converge: an entry that already matches is left alone and reported, one that
 * differs is deleted and added again. Every spooler result other than success becomes a
 * runtime_error through check.
 */
#include "sim/install/spool_registration.h"

#include <stdexcept>
#include <string>

#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/spooler/spooler.h"

namespace vqr::sim {

using namespace vqr::platform;
namespace {

using namespace spool;

void check(long result, const std::string& what) {
    if (result != ERROR_SUCCESS) throw std::runtime_error(format("%s (spooler error %ld)", what.c_str(), result));
}

// Built from the layout's file paths, with the install data file as the only dependent file and
// RAW as the default data type.
DriverInfo package_driver(const Layout& layout) {
    DriverInfo d;
    d.name = std::string(kDriverName);
    d.driverPath = layout.driver_file().string();
    d.dataFile = layout.driver_data_file().string();
    d.configFile = layout.driver_config_file().string();
    d.dependentFiles = {std::string(kInstallDataFile)};
    d.defaultDataType = "RAW";
    return d;
}

// Compares every field but the name, which the caller already matched without case.
bool same_driver(const DriverInfo& a, const DriverInfo& b) {
    return a.version == b.version && a.environment == b.environment && a.driverPath == b.driverPath &&
           a.dataFile == b.dataFile && a.configFile == b.configFile && a.helpFile == b.helpFile &&
           a.dependentFiles == b.dependentFiles && a.monitorName == b.monitorName &&
           a.defaultDataType == b.defaultDataType;
}

// Level 3 lists the registered drivers with their files. A same-named driver with other files is
// deleted before the new one is added; if the spooler refuses the delete, the install stops there.
void register_driver(Spooler& spooler, const DriverInfo& driver, std::FILE* out) {
    std::vector<DriverInfo> installed;
    check(spooler.enum_printer_drivers(3, installed), "cannot list the drivers");
    for (const auto& d : installed) {
        if (!equals_nocase(d.name, driver.name)) continue;
        if (same_driver(d, driver)) {
            std::fprintf(out, "driver \"%s\" already registered\n", driver.name.c_str());
            return;
        }
        check(spooler.delete_printer_driver(d.name),
              "driver \"" + d.name + "\" is registered with other files and cannot be removed");
    }
    check(spooler.add_printer_driver(driver), "cannot register driver \"" + driver.name + "\"");
    std::fprintf(out, "driver \"%s\" registered\n", driver.name.c_str());
}

void register_printer(Spooler& spooler, const PrinterSpec& printer, std::FILE* out) {
    PrinterHandle handle;
    // An existing printer of this name is read and its handle closed first; its driver name is
    // compared without case but its port exactly, so "usb001" against "USB001" gets the printer
    // replaced.
    if (spooler.open_printer(printer.name, handle) == ERROR_SUCCESS) {
        PrinterInfo info;
        check(handle.get_printer(info), "cannot read printer \"" + printer.name + "\"");
        handle.close();
        if (equals_nocase(info.driverName, kDriverName) && info.portName == printer.port) {
            std::fprintf(out, "printer \"%s\" on %s already registered\n", printer.name.c_str(), printer.port.c_str());
            return;
        }
        // Deleted under the name the spooler reports, which may differ in case from the requested
        // one.
        check(spooler.delete_printer(info.printerName), "cannot replace printer \"" + printer.name + "\"");
    }
    PrinterInfo info;
    info.printerName = printer.name;
    info.portName = printer.port;
    info.driverName = std::string(kDriverName);
    // Queued, with bidirectional communication enabled.
    info.attributes = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    check(spooler.add_printer(info), "cannot register printer \"" + printer.name + "\"");
    std::fprintf(out, "printer \"%s\" on %s registered\n", printer.name.c_str(), printer.port.c_str());
}

}  // namespace

void register_with_spooler(const Layout& layout, const std::vector<PrinterSpec>& printers, std::FILE* out) {
    const auto spooler = spool::spooler();
    // An empty answer from spool::spooler() means no spooler could be opened for this root.
    if (!spooler) throw std::runtime_error("cannot open the spooler of the root directory");
    register_driver(*spooler, package_driver(layout), out);
    for (const auto& p : printers) register_printer(*spooler, p, out);
}

}  // namespace vqr::sim
