#pragma once
// What the runner makes of its options: which printer, which form of the status window, and the
// job block of the progress form.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vqr::sim {

// Status window forms (the view type of PrStartView).
enum : int { VIEW_POPUP = 1, VIEW_DETAIL = 2, VIEW_PROGRESS = 3 };

struct runner_options {
    std::string printer, driver, port, model;
    int view = VIEW_DETAIL;
    std::optional<std::uint32_t> job;  // "/J": the spooler job the progress form follows
    bool entry_icon_dialog = false;    // "/TD"
    bool preferences = false;          // "/E": the monitoring preferences instead of the status window
    bool help = false;                 // "--help"
};

// The command line the runner's arguments stand for: options as given, the argument after a value
// option (its value, even when it starts with "/") in double quotes, so the option tokeniser
// reads it as the value.
std::string option_line(const std::vector<std::string>& args);

// Parses the arguments (argv without the program), with the options of a "/FU" option file,
// which is deleted after reading unless "/EF" names a log-on entry. nullopt with `error` set when
// the option file cannot be read or "/J" is not a job number.
std::optional<runner_options> parse_runner_options(const std::vector<std::string>& args, std::string& error);

}  // namespace vqr::sim
