#pragma once
// Who a printer is, as the tray program finds it: driver and port from the spooler, model from
// the driver's values, and the monitor library from the installation profile.
#include <optional>
#include <string>

namespace vqr::tools::vqrstat {

struct printer_identity {
    std::string printer;
    std::string driver;
    std::string port;
    std::string model;
    std::string monitor_library;  // absolute path of libvqrmon.so
};

// nullopt with `error` set when the printer is unknown or its driver lacks what is needed.
std::optional<printer_identity> find_printer(const std::string& name, std::string& error);

}  // namespace vqr::tools::vqrstat
