// A host program of the launch exports: loads libvqrmon.so by path and calls one export for a
// printer; the export's result is the exit code (-1 as 255).
//   launch_host LIB docprops PRINTER
//   launch_host LIB spooljob PRINTER
//   launch_host LIB iconinstall PRINTER DRIVER MODEL   (PRINTER and MODEL may be "")
//   launch_host LIB startview PRINTER VIEW [JOB SIZE]   (SIZE: the size the host claims for the block,
//                                                       at most its real size, or "full")
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/text.h"
#include "platform/module/module.h"
#include "tests/status_window/detail/job_block.h"
#include "monitor_api/vqrmon.h"

namespace {


}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 100;
    const auto library = vqr::platform::Module::load(argv[1]);
    if (!library) return 101;
    const std::string_view command = argv[2];
    const std::u16string printer = vqr::platform::utf8_to_utf16(argv[3]);
    int result = 102;
    if (command == "docprops") {
        auto* fn = library->function<PrDocumentPropertiesFn>("PrDocumentProperties");
        if (fn) result = fn(printer.c_str());
    } else if (command == "spooljob") {
        auto* fn = library->function<PrDisplaySpoolJobFn>("PrDisplaySpoolJob");
        if (fn) result = fn(printer.c_str(), 0);
    } else if (command == "iconinstall" && argc >= 6) {
        auto* fn = library->function<PrIconInstallFn>("PrIconInstall");
        const std::u16string driver = vqr::platform::utf8_to_utf16(argv[4]), model = vqr::platform::utf8_to_utf16(argv[5]);
        if (fn) result = fn(printer.c_str(), driver.c_str(), model.c_str());
    } else if (command == "startview" && argc >= 5) {
        auto* fn = library->function<PrStartViewFn>("PrStartView");
        std::vector<std::uint8_t> block;
        std::uint32_t size = 0;
        if (argc >= 7) {
            block = vqr::test::MakeJobBlock(std::atol(argv[5]), -1, {});
            size = std::string_view(argv[6]) == "full"
                       ? static_cast<std::uint32_t>(block.size())
                       : std::min(static_cast<std::uint32_t>(std::strtoul(argv[6], nullptr, 10)),
                                  static_cast<std::uint32_t>(block.size()));
        }
        const std::u16string driver = u"VQR Inkjet Series", port = u"USB001", model = u"VQR-IJ100";
        if (fn) {
            result = fn(std::atoi(argv[4]), printer.c_str(), driver.c_str(), port.c_str(), model.c_str(), nullptr,
                        nullptr, block.empty() ? nullptr : block.data(), size);
        }
    }
    std::printf("%d\n", result);
    return result & 0xFF;
}
