#pragma once
// The package installer behind "vqrsim install".
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "sim/package/package.h"

namespace vqr::sim {

// Input refused before anything is changed: a printer or port name the spooler would not take, or
// a root path the install data file cannot carry.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Installs the package into the current root directory (platform::root_dir()) and registers
// `printers` on its driver, printing each step to `out`. The built files are taken from the build
// directory this program runs from (its bin/ and lib/). Running it again gives the same state: a
// printer already registered on another driver or port is replaced. Throws InputError, or
// std::runtime_error when a step fails.
void install_package(const std::vector<PrinterSpec>& printers, std::FILE* out);

}  // namespace vqr::sim
