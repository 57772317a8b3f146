#pragma once
// Failures of vqrreg: a message for stderr and the exit code they end the run with.
#include <stdexcept>
#include <string>

namespace vqr::tools::vqrreg {

// Bad data, a missing key, a registry failure: exit code 1.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command line that does not say what to do: exit code 2, with a hint to --help.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text for a registry result, for messages.
std::string registry_error_text(long result);

}  // namespace vqr::tools::vqrreg
