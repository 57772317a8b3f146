// The gallery as a host program of the library's window exports: it starts itself so for the
// windows no runner opens, each in a process of its own as the product's hosts are.
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/profile/install_profile.h"
#include "monitor_api/vqrmon.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "sim/gallery/gallery.h"

namespace vqr::sim::gallery {

std::optional<int> call_export(const std::string& name, const std::string& printer) {
    std::string path;
    std::optional<platform::Module> library;
    if (GetPrnDllPath(kDriver, kModel, printer, path)) library = platform::Module::load(path);
    if (!library) {
        std::fprintf(stderr, "vqrgallery: the monitor library of \"%s\" does not load\n", printer.c_str());
        return std::nullopt;
    }
    const std::u16string wide = platform::utf8_to_utf16(printer);
    if (name == "PrDisplaySpoolJob") {
        if (auto* fn = library->function<PrDisplaySpoolJobFn>("PrDisplaySpoolJob")) return fn(wide.c_str(), 0);
    } else if (name == "PrDocumentProperties") {
        if (auto* fn = library->function<PrDocumentPropertiesFn>("PrDocumentProperties")) return fn(wide.c_str());
    } else if (name == "PrPackagePopUp") {
        // The package pop-up of the cyan ink (the second), as the driver's programs call it.
        platform::spool::PrinterHandle handle;
        platform::spool::PrinterInfo info;
        const std::shared_ptr<platform::spool::Spooler> spooler = platform::spool::spooler();
        if (spooler == nullptr || spooler->open_printer(printer, handle) != platform::spool::ERROR_SUCCESS ||
            handle.get_printer(info) != platform::spool::ERROR_SUCCESS)
            return std::nullopt;
        const std::u16string driver = platform::utf8_to_utf16(kDriver), port = platform::utf8_to_utf16(info.portName),
                             model = platform::utf8_to_utf16(kModel);
        if (auto* fn = library->function<PrPackagePopUpFn>("PrPackagePopUp"))
            return fn(wide.c_str(), driver.c_str(), port.c_str(), model.c_str(), u"01", u"L");
    } else if (name == "PrCheckGenuineCartridgeW") {
        if (auto* fn = library->function<PrCheckGenuineCartridgeWFn>("PrCheckGenuineCartridgeW")) {
            std::int32_t answer[2] = {0, 0};
            VQR_GENUINE_RECORD record{};
            std::uint32_t size = VQR_GENUINE_RECORD_SIZE;
            return fn(wide.c_str(), answer, &record, &size);
        }
    }
    std::fprintf(stderr, "vqrgallery: the monitor library has no window export %s\n", name.c_str());
    return std::nullopt;
}

}  // namespace vqr::sim::gallery
