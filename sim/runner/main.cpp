// vqrview: the runner program stand-in. It reads its options from the command line or a "/FU"
// option file, loads the printer's monitor library (the profile's "PrnDll") as host programs do
// and opens the status window with PrStartView in the form the options ask for, or with "/TD" the
// question whether the printer gets a notification-area icon (PrEntryIconDlg).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/profile/install_profile.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "sim/runner/job_block.h"
#include "sim/runner/runner_options.h"
#include "monitor_api/vqrmon.h"

namespace {

using namespace vqr::sim;

// Used for bad options and also for a monitor library that is not configured, does not load or
// lacks the export.
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    "usage: vqrview [options]        (installed as VQRVIEW1.EXE)\n"
    "Opens the status window of a printer through its monitor library (PrStartView).\n"
    "Options are Windows-style; values stand in double quotes, or in the counted form /P12 \"...\":\n"
    "  /P \"printer\"   the printer (required)\n"
    "  /D \"driver\"    its driver, from the spooler when missing\n"
    "  /O \"port\"      its port, from the spooler when missing\n"
    "  /M \"model\"     its model ID; from the driver value \"ModelID\" when missing\n"
    "  /J \"job id\"    progress form following that spooler job (view type 3, with a job block)\n"
    "  /S             pop-up form (view type 1); without /J and /S: detail form (view type 2)\n"
    "  /E             the monitoring preferences (PrStartPreference) instead of the status window\n"
    "  /TD            ask whether the printer gets a notification-area icon (PrEntryIconDlg)\n"
    "  /FU \"file\"     read the options from this option file in the temporary folder; the file is\n"
    "                 deleted after reading unless /EF names a log-on entry\n"
    "Exit code: 0 the window closed, 1 it could not be opened (monitoring off, bad arguments, with\n"
    "/TD also a question already open for the printer), 2 for bad options or a monitor library\n"
    "that does not load.\n";

}  // namespace

int main(int argc, char** argv) {
    // Option files ("/FU") are read from the root, so it is checked first.
    if (vqr::platform::report_root_problem("vqrview")) return kExitUsage;
    std::string error;
    // argv + 1 skips the program name. `error` is set only when nullopt comes back.
    const std::optional<runner_options> o = parse_runner_options(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!o) {
        std::fprintf(stderr, "vqrview: %s\n", error.c_str());
        return kExitUsage;
    }
    // Help is answered before the printer check, so "--help" needs no /P.
    if (o->help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (o->printer.empty()) {
        std::fprintf(stderr, "vqrview: no printer (/P)\n%s", kHelp);
        return kExitUsage;
    }
    std::string library_path;
    // The driver and model may still be empty here; the library path comes from all three values.
    if (!vqr::GetPrnDllPath(o->driver, o->model, o->printer, library_path)) {
        std::fprintf(stderr, "vqrview: no monitor library is configured for \"%s\"\n", o->printer.c_str());
        return kExitUsage;
    }
    // The module lives until main returns, so the function pointers taken from it stay valid
    // during the calls below.
    const std::optional<vqr::platform::Module> library = vqr::platform::Module::load(library_path);
    // /TD outranks /E, and /E outranks the status window: "/TD /E" opens only the icon question.
    // The export is checked here, before any function lookup.
    const char* export_name = o->entry_icon_dialog ? "PrEntryIconDlg" : o->preferences ? "PrStartPreference" : "PrStartView";
    if (!library || library->symbol(export_name) == nullptr) {
        std::fprintf(stderr, "vqrview: %s does not load or lacks %s\n", library_path.c_str(), export_name);
        return kExitUsage;
    }
    // These strings outlive the calls, so their c_str pointers stay valid. Missing options arrive
    // as empty strings, not null.
    const std::u16string printer = vqr::platform::utf8_to_utf16(o->printer),
                         driver = vqr::platform::utf8_to_utf16(o->driver),
                         port = vqr::platform::utf8_to_utf16(o->port), model = vqr::platform::utf8_to_utf16(o->model);
    if (o->entry_icon_dialog) {
        PFN_PrEntryIconDlg entry_icon_dialog = library->function<PrEntryIconDlgFn>(export_name);
        // Any nonzero result becomes exit code 1.
        return entry_icon_dialog(printer.c_str(), driver.c_str(), port.c_str(), model.c_str()) == 0 ? 0 : 1;
    }
    if (o->preferences) {
        PFN_PrStartPreference start_preference = library->function<PrStartPreferenceFn>(export_name);
        // The preference call's own result is the exit code, unmapped.
        return start_preference(printer.c_str(), driver.c_str(), port.c_str(), model.c_str(), nullptr, nullptr);
    }
    PFN_PrStartView start_view = library->function<PrStartViewFn>(export_name);
    // Only /J gets a block: the job id plus the show option, with no flags. Without /J a null
    // pointer and size 0 are passed.
    const std::vector<std::uint8_t> block = o->job ? make_job_block(*o->job, kJobOptionShow) : std::vector<std::uint8_t>();
    // The view is 3 with /J, 1 with /S and 2 otherwise. PrStartView's result is the exit code.
    return start_view(o->view, printer.c_str(), driver.c_str(), port.c_str(), model.c_str(), nullptr, nullptr,
                      block.empty() ? nullptr : block.data(), static_cast<std::uint32_t>(block.size()));
}
