#include "sim/printer/scenario.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "sim/printer/printer_command.h"
#include "sim/printer/state_store.h"
#include "sim/printer/tokens.h"

namespace vqr::sim::printer {
namespace {

constexpr std::int64_t kDefaultStepMs = 4000;

// A print job that meets low ink and runs out of paper; the user loads paper, the job ends with
// the ink still low, and a new black cartridge brings the printer back to ready. The inks are
// reported in the order the status messages place cartridges (yellow, black, light cyan, light
// magenta), so the window names them in its ink list and messages.
constexpr ScenarioStep kDemoSteps[] = {
    {"printing", "status 3; error none; warnings; inks 5:0:50 1:1:30 6:2:60 7:3:80"},
    {"ink low", "warnings 0x11; inks 5:0:48 1:1:8 6:2:58 7:3:78"},
    {"out of paper", "status 0; error 6"},
    {"printing, ink low", "status 3; error none"},
    {"ready, ink low", "status 4"},
    {"ready", "warnings; inks 5:0:47 1:1:100 6:2:57 7:3:77"},
};

// A paper jam in the middle of a job, cleared by the user.
constexpr ScenarioStep kJamSteps[] = {
    {"printing", "status 3; error none; warnings"},
    {"paper jam", "status 0; error 4"},
    {"printing", "status 3; error none"},
    {"ready", "status 4"},
};

// Six cartridges, one of them (light cyan) with a logo that is not accepted: a print job that
// waits for the cartridge chip check (vqrsim job ... --wait 0x1@1, or wait JOBID 0x1) meets it
// and the status window warns about it; the user then fits a genuine cartridge.
constexpr ScenarioStep kForeignInkSteps[] = {
    {"printing",
     "status 3; error none; warnings; inks 5:0:50 1:1:30 6:2:60 7:3:80 4:4:70 3:5:40; "
     "cartridge-mask 0x3F; logo-flags none; chip 3 18:05:0101:0201:01:03:REFILL"},
    {"foreign cartridge", "logo-flags 0x04"},
    {"genuine cartridge", "logo-flags 0x00; chip 3 18:05:0101:0201:01:03:VQR"},
    {"ready", "status 4"},
};

// A double-sided job that prints on a disc on the way: the job waits for the sheets to be turned
// over and then for the CD/DVD tray (vqrsim job ... --wait 0x4@1 --wait 0x4000@2, or wait JOBID
// BITS at these steps); the printer reports the tray in its paper path until the user takes it
// out, so the status window's tray alert shows.
constexpr ScenarioStep kAlertsSteps[] = {
    {"printing", "status 3; error none; warnings; paper-path 0"},
    {"double-sided turn-over", "status 3"},
    {"CD/DVD tray in the paper path", "paper-path 2"},
    {"tray taken out", "paper-path 0"},
    {"ready", "status 4"},
};

constexpr Scenario kScenarios[] = {
    {"demo", "printing, ink low, out of paper, printing, ready with ink low, ready", kDemoSteps},
    {"jam", "printing, paper jam, printing, ready", kJamSteps},
    {"foreign-ink", "printing with a cartridge whose logo is not accepted, a genuine one fitted, ready",
     kForeignInkSteps},
    {"alerts", "printing a double-sided job that waits for the turn-over and for the CD/DVD tray, ready", kAlertsSteps},
};

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> list;
    for (std::string& w : split(line, ' ')) {
        if (!w.empty()) list.push_back(std::move(w));
    }
    return list;
}

}  // namespace

std::span<const Scenario> scenarios() { return kScenarios; }

const Scenario* find_scenario(std::string_view name) {
    for (const Scenario& s : kScenarios) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

std::string apply_step(PrinterState& s, const ScenarioStep& step) {
    for (const std::string& line : split(step.commands, ';')) {
        const std::vector<std::string> command = words(line);
        if (command.empty()) continue;
        if (std::string error = change_state(s, command); !error.empty()) return error;
    }
    return {};
}

const char* scenario_usage() { return "NAME [--step-ms MS] | --list   play a sequence of states"; }

int scenario_main(const std::string& printer, std::span<const std::string> args, std::FILE* out, std::FILE* err) {
    if (args.size() == 1 && args[0] == "--list") {
        for (const Scenario& s : kScenarios) std::fprintf(out, "%-8s %s\n", s.name, s.summary);
        return 0;
    }
    std::int64_t stepMs = kDefaultStepMs;
    if (args.size() == 3 && args[1] == "--step-ms") {
        const auto n = parse_number(args[2], 0, 3600000);
        if (!n) {
            std::fprintf(err, "vqrsim printer scenario: --step-ms is 0 to 3600000\n");
            return 2;
        }
        stepMs = *n;
    } else if (args.size() != 1) {
        std::fprintf(err, "usage: vqrsim printer NAME scenario %s\n", scenario_usage());
        return 2;
    }
    const Scenario* scenario = find_scenario(args[0]);
    if (scenario == nullptr) {
        std::fprintf(err, "vqrsim printer scenario: no scenario \"%s\" (--list shows them)\n", args[0].c_str());
        return 2;
    }
    const std::size_t count = scenario->steps.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
        const ScenarioStep& step = scenario->steps[i];
        std::string error;
        const bool saved = update_printer(printer, [&](PrinterState& s) {
            error = apply_step(s, step);
            return error.empty();
        });
        if (!saved) {
            std::fprintf(err, "vqrsim printer scenario: step \"%s\" of %s: %s\n", step.name, scenario->name,
                         error.empty() ? "the state cannot be saved" : error.c_str());
            return 1;
        }
        std::fprintf(out, "scenario %s: %zu/%zu %s\n", scenario->name, i + 1, count, step.name);
        std::fflush(out);
    }
    return 0;
}

}  // namespace vqr::sim::printer
