/*
 * Formats the printf-style message and throws it as a CompileError prefixed "file:line: error: ",
 * so a call never returns to its caller.
 */
#include "tools/vqrrc/compile_error.h"

#include <cstdarg>

#include "platform/core/format.h"

namespace vqr::tools::vqrrc {

using namespace vqr::platform;

void fail_at(const std::string& file, int line, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string message = vformat(fmt, args);
    va_end(args);
    throw CompileError(format("%s:%d: error: %s", file.c_str(), line, message.c_str()));
}

}  // namespace vqr::tools::vqrrc
