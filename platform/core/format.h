#pragma once
// printf-style formatting into std::string. Strings are UTF-8 (`%s` takes const char*).
#include <cstdarg>
#include <string>

namespace vqr::platform {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, std::va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace vqr::platform
