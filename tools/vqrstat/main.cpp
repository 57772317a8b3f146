// vqrstat: a polling host of the monitor library. It loads libvqrmon.so by path and drives a
// monitoring session through the exports, printing each poll; --raw reads one raw reply instead.
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/root.h"
#include "platform/core/stop_signal.h"
#include "platform/core/text.h"
#include "tools/vqrstat/genuine.h"
#include "tools/vqrstat/monitor_library.h"
#include "tools/vqrstat/monitor_session.h"
#include "tools/vqrstat/options.h"
#include "tools/vqrstat/output.h"
#include "tools/vqrstat/printer_identity.h"

namespace {

using namespace vqr::tools::vqrstat;

// Default when the printer configures no interval.
constexpr unsigned kFallbackInterval = 10;

// Asks once for the raw status reply and prints it in hex; a positive result is taken as the
// reply's length in bytes, and the reply is released whatever the result.
int run_raw(const monitor_exports& e, const printer_identity& printer) {
    const std::u16string name = vqr::platform::utf8_to_utf16(printer.printer);
    std::uint8_t* reply = nullptr;
    const int result = e.get_printer_status2(name.c_str(), &reply, nullptr);
    print_raw(stdout, result, reply, result > 0 ? static_cast<std::size_t>(result) : 0);
    e.release_printer_status(reply);
    if (result > 0) return 0;
    std::fprintf(stderr, "vqrstat: no status reply from \"%s\" (result %d)\n", printer.printer.c_str(), result);
    return 1;
}

int run_session(const monitor_exports& e, const printer_identity& printer, const options& o) {
    std::vector<std::string> warnings;
    const monitor_session session(e, printer, warnings);
    if (!session.opened()) {
        std::fprintf(stderr, "vqrstat: the monitoring session for \"%s\" does not start\n", printer.printer.c_str());
        return 1;
    }
    for (const std::string& w : warnings) std::fprintf(stderr, "vqrstat: %s\n", w.c_str());
    // The interval comes from --interval, else from the printer's timer, else 10 seconds; polls is
    // 0, meaning no limit, only for --watch without --count, and 1 for every other mode.
    const unsigned interval = o.interval.value_or(session.interval().value_or(kFallbackInterval));
    const unsigned polls = o.run == mode::watch ? o.count.value_or(0) : 1;
    int exit_code = 0;
    for (unsigned n = 0; !vqr::platform::stop_requested() && (polls == 0 || n < polls); ++n) {
        // The first poll runs at once; each later one waits the interval first, and a stop signal
        // during the wait ends the loop before polling.
        if (n > 0 && vqr::platform::wait_for_stop(std::chrono::seconds(interval))) break;
        const poll_result r = session.poll();
        // Any poll without a status makes the exit code 1, but polling goes on.
        if (r.result != 1) exit_code = 1;
        (o.json ? print_json : print_text)(stdout, printer.printer, r);
    }
    return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help") {
            std::fputs(usage(), stdout);
            return 0;
        }
    }
    // --help anywhere is answered before parsing, so it works even on an otherwise bad line.
    const auto parsed = parse_options(args);
    if (const auto* error = std::get_if<usage_error>(&parsed)) {
        std::fprintf(stderr, "vqrstat: %s\n%s", error->message.c_str(), usage());
        return 2;
    }
    const options& o = std::get<options>(parsed);
    // --root overrides VQR_ROOT for the whole process; an empty root leaves the variable as it is.
    if (!o.root.empty()) ::setenv("VQR_ROOT", o.root.c_str(), 1);
    if (vqr::platform::report_root_problem("vqrstat")) return 1;
    vqr::platform::watch_stop_signals();
    // The helper mode names no printer, so it returns before any printer or library lookup.
    if (o.run == mode::answer_warnings) return run_answer_warnings(o.answer_pid, o.answer_ok.value_or(false));

    std::string error;
    const auto printer = find_printer(o.printer, error);
    if (!printer) {
        std::fprintf(stderr, "vqrstat: %s\n", error.c_str());
        return 1;
    }
    const auto library = monitor_library::load(printer->monitor_library, error);
    if (!library) {
        std::fprintf(stderr, "vqrstat: %s\n", error.c_str());
        return 1;
    }
    // The library lives in main's scope until the chosen mode returns, and monitor_session holds a
    // reference to its exports table.
    if (o.run == mode::genuine) return run_genuine(library->exports(), printer->printer, o.json, o.answer_ok);
    return o.run == mode::raw ? run_raw(library->exports(), *printer) : run_session(library->exports(), *printer, o);
}
