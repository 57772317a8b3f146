#pragma once
// The command line of vqrspool: positional words and "--name value" options.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::tools::vqrspool {

// A command line the tool cannot use; reported with the usage text.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Args {
public:
    // Splits `words` into positionals and options; `allowed` lists the accepted option names
    // separated by blanks ("--path --data-file"). Exactly `positionals` words must remain.
    Args(const std::vector<std::string>& words, std::size_t positionals, std::string_view allowed);

    const std::string& positional(std::size_t index) const { return positional_.at(index); }
    std::optional<std::string> option(std::string_view name) const;
    std::string required(std::string_view name) const;
    std::optional<std::uint32_t> number(std::string_view name) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string, std::less<>> options_;
};

// A 32-bit number in decimal or with "0x" in hexadecimal; nullopt for anything else.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace vqr::tools::vqrspool
