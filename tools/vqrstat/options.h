#pragma once
// The command line of vqrstat.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vqr::tools::vqrstat {

enum class mode { once, watch, raw };

struct options {
    mode run = mode::once;
    bool json = false;
    std::optional<unsigned> count;     // --watch: polls to make; unset: until interrupted
    std::optional<unsigned> interval;  // seconds between polls; unset: the printer's own
    std::string root;                  // empty: $VQR_ROOT as it is
    std::string printer;
};

struct usage_error {
    std::string message;
};

// Parses argv[1..]; --help is answered by the caller before.
std::variant<options, usage_error> parse_options(const std::vector<std::string>& args);

const char* usage();

}  // namespace vqr::tools::vqrstat
