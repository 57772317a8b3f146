#pragma once
// The one error of the resource compiler: a message already prefixed with "file:line: ".
#include <stdexcept>
#include <string>

namespace vqr::tools::vqrrc {

class CompileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws CompileError("<file>:<line>: error: <printf-formatted message>").
[[noreturn]] void fail_at(const std::string& file, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace vqr::tools::vqrrc
