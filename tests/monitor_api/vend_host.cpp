// A host of PrVendSameDrvs that is also the program the export starts: "vend_host call LIBRARY
// MODE" calls the export for the package's driver; started any other way it appends its
// arguments, one per line and then "--", to <root>/vend.log.
#include <cstdio>
#include <string>

#include "monitor_api/vqrmon.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/module/module.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "call") {
        const auto library = vqr::platform::Module::load(argv[2]);
        auto* vend = library ? library->function<PrVendSameDrvsFn>("PrVendSameDrvs") : nullptr;
        if (vend == nullptr) return 2;
        const std::u16string mode = vqr::platform::utf8_to_utf16(argv[3]);
        return vend(u"VQR Inkjet Series", u"VQR-IJ100", mode.c_str()) == 1 ? 0 : 1;
    }
    std::string run;
    for (int i = 1; i < argc; ++i) run += std::string(argv[i]) + "\n";
    std::FILE* log = std::fopen((vqr::platform::root_dir() / "vend.log").c_str(), "a");
    if (log == nullptr) return 1;
    // One write per run, so runs that overlap never interleave.
    run += "--\n";
    std::fwrite(run.data(), 1, run.size(), log);
    std::fclose(log);
    return 0;
}
