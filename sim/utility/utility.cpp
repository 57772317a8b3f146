// The maintenance utility module stand-in: every entry point of the utility table. Each records
// its call and arguments in the log under the root, "runs" for the time its model's configuration
// gives and answers 1; UtIsSupportTypeW answers what the configuration sets for the model.
// Called with the printer alone, as the tray program calls, the maintenance functions work on the
// virtual printer: a nozzle check or head alignment prints its page as a job of the printer, a
// head cleaning shows "cleaning" on the printer; the call returns when that is over.
//
// Built twice: the full module, and with VQR_UTILITY_BASIC a module of an older kind that lacks
// the support test, the set-up from the monitor and the paper jam window.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/core/text.h"
#include "platform/spooler/spooler.h"
#include "sim/printer/state_store.h"
#include "sim/progress/job_model.h"
#include "sim/utility/utility_config.h"
#include "status/utility_module.h"

namespace {

using namespace vqr::sim::utility;

// The printer's status byte while it cleans its head.
constexpr std::uint8_t kCleaningStatus = 0x07;

std::string text(const char16_t* s) { return s ? vqr::platform::utf16_to_utf8(s) : std::string("(null)"); }

// What a maintenance function does on the virtual printer, and for how long.
struct Maintenance {
    const char* entry;
    const char* page;  // the printed page's document name; null: the head is cleaned
    std::uint32_t ms;
};
constexpr Maintenance kMaintenance[] = {
    {"UtPrintNozzleTestPatternW", "Nozzle Check Pattern", 3000},
    {"UtAlignGapW", "Print Head Alignment", 3000},
    {"UtCleanHeadW", nullptr, 4000},
    {"UtAutoCleanHeadW", nullptr, 4000},
};

void maintain(std::string_view entry, const std::string& printer) {
    for (const Maintenance& m : kMaintenance) {
        if (entry != m.entry) continue;
        if (m.page != nullptr) {
            vqr::sim::progress::Job job;
            job.document = m.page;
            job.pages = 1;
            job.pageMs = m.ms;
            std::string error;
            const std::uint32_t id = vqr::sim::progress::add_job(printer, job, error);
            if (id == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(m.ms));
            // Printed: the page leaves the queue, as a printed job does.
            if (const auto spooler = vqr::platform::spool::spooler()) spooler->remove_job(printer, id);
            return;
        }
        std::uint8_t before = 0;
        const bool cleaning = vqr::sim::printer::update_printer(printer, [&](vqr::sim::printer::PrinterState& s) {
            before = s.status;
            s.status = kCleaningStatus;
            return true;
        });
        if (!cleaning) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(m.ms));
        vqr::sim::printer::update_printer(printer, [&](vqr::sim::printer::PrinterState& s) {
            if (s.status != kCleaningStatus) return false;
            s.status = before;
            return true;
        });
        return;
    }
}

int run(const char* entry, const char16_t* printer, const char16_t* driver, const char16_t* port, const char16_t* model,
        std::vector<std::string> extra = {}) {
    std::vector<std::string> args{text(printer), text(driver), text(port), text(model)};
    args.insert(args.end(), extra.begin(), extra.end());
    log_call(entry, args);
    if (printer != nullptr && driver != nullptr && *driver == u'\0') {
        maintain(entry, text(printer));
    } else if (const std::uint32_t ms = run_time_ms(text(driver), entry)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return 1;
}

}  // namespace

#define VQR_UTILITY_EXPORT extern "C" __attribute__((visibility("default")))
#define VQR_UTILITY_ENTRY(name)                                                                        \
    VQR_UTILITY_EXPORT int name(const char16_t* printer, const char16_t* driver, const char16_t* port, \
                                const char16_t* model) {                                               \
        return run(#name, printer, driver, port, model);                                               \
    }                                                                                                  \
    static_assert(std::is_same_v<decltype(name), vqr::PFN_UtilityW>)

VQR_UTILITY_ENTRY(UtPrintNozzleTestPatternW);
VQR_UTILITY_ENTRY(UtCleanHeadW);
VQR_UTILITY_ENTRY(UtAlignGapW);
VQR_UTILITY_ENTRY(UtInkReplacementW);
VQR_UTILITY_ENTRY(UtSetupW);
VQR_UTILITY_ENTRY(UtAbsInkRepW);
VQR_UTILITY_ENTRY(UtAlignCutterW);
VQR_UTILITY_ENTRY(UtCleanCutterW);
VQR_UTILITY_ENTRY(UtAutoCleanHeadW);
VQR_UTILITY_ENTRY(UtSetupAutoCleanHeadW);
VQR_UTILITY_ENTRY(WndMaintenanceTankReplacementW);

VQR_UTILITY_EXPORT int WndInkReplacementW(const char16_t* printer, const char16_t* driver, const char16_t* port,
                                          const char16_t* model, std::int16_t mode) {
    return run("WndInkReplacementW", printer, driver, port, model, {std::to_string(mode)});
}
static_assert(std::is_same_v<decltype(WndInkReplacementW), vqr::PFN_WndInkReplacementW>);

#ifndef VQR_UTILITY_BASIC
VQR_UTILITY_ENTRY(UtSetupfromVqrW);
VQR_UTILITY_ENTRY(WndMethodPaperJamW);

VQR_UTILITY_EXPORT int UtIsSupportTypeW(const char16_t* printer, const char16_t* driver, int type) {
    log_call("UtIsSupportTypeW", {text(printer), text(driver), std::to_string(type)});
    return support_answer(text(driver), type);
}
static_assert(std::is_same_v<decltype(UtIsSupportTypeW), vqr::PFN_UtIsSupportTypeW>);
#endif
