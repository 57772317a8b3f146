// vqrgallery: opens every window of the status monitor in turn, with fixture data on the virtual
// printer, and saves each as FOLDER/<name>.png (the shots are listed in shots.cpp).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/root.h"
#include "sim/gallery/gallery.h"

namespace {

namespace fs = std::filesystem;
namespace gallery = vqr::sim::gallery;

// Printed to stdout only for a lone "--help"; any other unusable command line prints it to stderr
// with exit code 2.
constexpr const char* kUsage =
    "usage: vqrgallery [--root DIR] FOLDER\n"
    "       vqrgallery [--root DIR] --host EXPORT PRINTER\n"
    "Opens every window of the status monitor in turn on the virtual printer \"VQR Inkjet 1\" and\n"
    "saves each as FOLDER/<name>.png, each window in the language of its shot (LC_ALL). The root must\n"
    "be a private one with the virtual driver package installed (vqrsim install): the gallery changes\n"
    "the printer's state.\n"
    "  --host EXPORT PRINTER  call PrDisplaySpoolJob, PrDocumentProperties or PrCheckGenuineCartridgeW\n"
    "                         of the printer's monitor library as a host program does (the gallery\n"
    "                         starts itself so)\n"
    "Exit code: 0 every window saved, 1 some were not, 2 bad options.\n";

// Takes every shot in the order shots() lists them and keeps going after a failure, counting it.
// The result is 0 only when every shot was saved; for example, 2 failures out of 10 print "2 of 10
// windows were not saved" and return 1.
int run_gallery(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An existing folder leaves ec clear. prepare_root runs only when the folder could be made,
    // and the message names the folder first when that step failed.
    if (ec || !gallery::prepare_root()) {
        std::fprintf(stderr, "vqrgallery: %s\n",
                     ec ? ("cannot make " + folder.string()).c_str() : "the virtual driver package is not installed");
        return 1;
    }
    int failed = 0;
    for (const gallery::Shot& shot : gallery::shots()) {
        if (gallery::take_shot(shot, folder)) {
            std::printf("saved %s\n", (folder / (std::string(shot.name) + ".png")).c_str());
        } else {
            ++failed;
        }
        // Flushed after each shot, so piped output shows every "saved" line as soon as its window
        // is done.
        std::fflush(stdout);
    }
    if (failed != 0)
        std::fprintf(stderr, "vqrgallery: %d of %zu windows were not saved\n", failed, gallery::shots().size());
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // "--root DIR" is taken only as the first two arguments. The path is made absolute and
    // normalized, then it overwrites any VQR_ROOT before the root is checked. The two arguments
    // are dropped so the later forms see the same layout with or without it.
    if (args.size() >= 2 && args[0] == "--root") {
        ::setenv("VQR_ROOT", fs::absolute(args[1]).lexically_normal().c_str(), 1);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (vqr::platform::report_root_problem("vqrgallery")) return 1;
    // The exit code is whatever the export returned. It is 2 when the library does not load, the
    // printer cannot be opened, or the export is missing.
    if (args.size() == 3 && args[0] == "--host") {
        const std::optional<int> result = gallery::call_export(args[1], args[2]);
        return result ? *result : 2;
    }
    // A single argument that does not start with '-' is the output folder. Anything else, such as
    // "--help" with other arguments, falls through to the usage text.
    if (args.size() == 1 && !args[0].empty() && args[0][0] != '-') return run_gallery(fs::absolute(args[0]));
    std::fputs(kUsage, stderr);
    return 2;
}
