/*
 * Checks names from outside against length, control-character and separator rules, and takes the
 * server part off a connection name.
 */
#include "platform/spooler/names.h"

#include <algorithm>

#include "platform/core/text.h"

namespace vqr::platform::spool::detail {
namespace {

constexpr std::size_t kNameBuffer = 260;

bool is_control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool valid_local_name(std::string_view name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) { return c == ',' || c == '\\'; });
}

}  // namespace

bool valid_plain_name(std::string_view name) {
    return !name.empty() && fits_utf16_buffer(name, kNameBuffer) && std::none_of(name.begin(), name.end(), is_control);
}

bool valid_printer_name(std::string_view name) {
    if (!valid_plain_name(name)) return false;
    // A name without the leading pair of backslashes is local and may hold no backslash at all.
    if (!name.starts_with("\\\\")) return valid_local_name(name);
    const std::string_view rest = name.substr(2);
    const std::size_t slash = rest.find('\\');
    // \\srv\p splits into srv and p; a missing second backslash, an empty part or a third
    // backslash fails.
    return slash != std::string_view::npos && valid_local_name(rest.substr(0, slash)) &&
           valid_local_name(rest.substr(slash + 1));
}

std::string server_of(std::string_view printerName) {
    if (!printerName.starts_with("\\\\")) return {};
    // Searching from index 2 skips the leading pair, and npos keeps the whole name, so \\srv\p
    // gives \\srv, and so does \\srv.
    return std::string(printerName.substr(0, printerName.find('\\', 2)));
}

}  // namespace vqr::platform::spool::detail
