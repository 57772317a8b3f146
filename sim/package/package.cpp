/*
 * Supplies the default printer list and derives a Layout's driver and install directories from a
 * root.
 */
#include "sim/package/package.h"

namespace vqr::sim {

std::vector<PrinterSpec> default_printers() {
    return {{"VQR Inkjet 1", "USB001"}, {"VQR Inkjet 2", "IP_192.168.0.20"}};
}

Layout layout_for(const std::filesystem::path& root) {
    return Layout{root / "drivers" / std::string(kDriverName), root / "opt" / "vqr3"};
}

}  // namespace vqr::sim
