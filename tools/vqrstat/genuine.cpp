/*
 * Runs the genuine-cartridge query of the monitor library for one printer and prints its result
 * code, answer pair and entries as text or as one JSON line. When an answer is asked for,
 * run_genuine first starts this same program as a helper with --answer-warnings, this process's id
 * and ok or cancel. That helper runs run_answer_warnings, which looks through the process's
 * windows for one of the warning ids and clicks the chosen button. The helper is started before
 * the query so it is already looking when a warning appears.
 */
#include "tools/vqrstat/genuine.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/ui/automation.h"
#include "tools/vqrstat/output.h"

namespace vqr::tools::vqrstat {

namespace {

namespace automation = platform::ui::automation;

constexpr int kWarningTemplates[] = {132, 133, 134, 135};
constexpr int kOkButton = 32102;
constexpr int kCancelButton = 2;
constexpr auto kLookPause = std::chrono::milliseconds(100);

// The helper: this program again, answering the warnings of this process; it ends by itself once
// it answered or this process is gone.
std::optional<platform::Process> start_helper(bool ok) {
    // There is no helper when the executable path or the quoted command line cannot be had;
    // run_genuine then exits 1 without asking the query.
    const std::filesystem::path self = platform::self_exe_path();
    if (self.empty()) return std::nullopt;
    const auto line = platform::quote_command_line(
        {self.string(), "--answer-warnings", std::to_string(platform::current_process_id()), ok ? "ok" : "cancel"});
    return line ? platform::Process::start(*line) : std::nullopt;
}

void print(const std::string& printer, int result, const std::int32_t (&answer)[2], const VQR_GENUINE_RECORD& record,
           bool json) {
    // Answer and entries are printed only for result 0; otherwise they are still the zeroes
    // run_genuine set before the call.
    const bool filled = result == 0;
    if (json) {
        std::string line = platform::format("{\"printer\":%s,\"result\":%d", json_string(printer).c_str(), result);
        if (filled) {
            line += platform::format(",\"answer\":[%d,%d],\"entries\":[", answer[0], answer[1]);
            for (int i = 0; i < VQR_GENUINE_ENTRIES; ++i) {
                const VQR_GENUINE_ENTRY& e = record.Entry[i];
                line += platform::format("%s{\"m1\":%u,\"m2\":%u,\"logo_error\":%d}", i == 0 ? "" : ",", e.m1, e.m2,
                                         e.iLogoError);
            }
            line += "]";
        }
        std::printf("%s}\n", line.c_str());
        return;
    }
    std::printf("%s: result %d\n", printer.c_str(), result);
    if (!filled) return;
    std::printf("answer: %s, %s\n", answer[0] != 0 ? "logo error" : "all accepted",
                answer[1] == 2 ? "cancel" : "go on");
    for (int i = 0; i < VQR_GENUINE_ENTRIES; ++i) {
        const VQR_GENUINE_ENTRY& e = record.Entry[i];
        std::printf("cartridge %d: ink 0x%02X colour 0x%02X %s\n", i, e.m1, e.m2,
                    e.iLogoError == 1 ? "logo not accepted" : "ok");
    }
}

}  // namespace

int run_genuine(const monitor_exports& e, const std::string& printer, bool json, std::optional<bool> answer_ok) {
    std::optional<platform::Process> helper;
    if (answer_ok) {
        helper = start_helper(*answer_ok);
        if (!helper) {
            std::fprintf(stderr, "vqrstat: the warning's answerer does not start\n");
            return 1;
        }
    }
    const std::u16string name = platform::utf8_to_utf16(printer);
    std::int32_t answer[2] = {0, 0};
    VQR_GENUINE_RECORD record{};
    std::uint32_t size = 0;
    int result = e.check_genuine_cartridge(name.c_str(), answer, &record, &size);
    // Only a first call that returns -62 with `size` set to the record's size is repeated; any
    // other first result is final, and a nonzero one gives exit code 1.
    if (result == -62 && size == VQR_GENUINE_RECORD_SIZE)
        result = e.check_genuine_cartridge(name.c_str(), answer, &record, &size);
    print(printer, result, answer, record, json);
    return result == 0 ? 0 : 1;
}

int run_answer_warnings(std::uint32_t pid, bool ok) {
    while (platform::process_alive(pid)) {
        for (const int id : kWarningTemplates) {
            const auto window = automation::find_window(pid, id);
            // Windows that exist but are not visible are skipped; the first visible one gets a
            // single click and the helper ends, with 0 only if the click succeeded.
            if (window && window->visible)
                return automation::click(window->hwnd, ok ? kOkButton : kCancelButton) ? 0 : 1;
        }
        std::this_thread::sleep_for(kLookPause);
    }
    return 1;
}

}  // namespace vqr::tools::vqrstat
