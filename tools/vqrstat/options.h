#pragma once
// The command line of vqrstat.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vqr::tools::vqrstat {

enum class mode { once, watch, raw, genuine, answer_warnings };

struct options {
    mode run = mode::once;
    bool json = false;
    std::optional<unsigned> count;     // --watch: polls to make; unset: until interrupted
    std::optional<unsigned> interval;  // seconds between polls; unset: the printer's own
    std::string root;                  // empty: $VQR_ROOT as it is
    std::string printer;
    // --genuine: how the warning is answered (unset: by the person at the screen).
    std::optional<bool> answer_ok;
    // --answer-warnings: the process whose warnings are answered.
    std::uint32_t answer_pid = 0;
};

struct usage_error {
    std::string message;
};

// Parses argv[1..]; --help is answered by the caller before.
std::variant<options, usage_error> parse_options(const std::vector<std::string>& args);

const char* usage();

}  // namespace vqr::tools::vqrstat
