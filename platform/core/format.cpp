/*
 * Formats printf-style text into a std::string; format only packs its arguments into a va_list and
 * lets vformat do the work.
 */
#include "platform/core/format.h"

#include <cstdio>

namespace vqr::platform {

std::string vformat(const char* fmt, std::va_list args) {
    if (fmt == nullptr) return {};
    char small[256];
    std::va_list copy;
    // The first pass reads a copy, so `args` is still unread when a result of 256 or more
    // characters needs the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

}  // namespace vqr::platform
