#include "platform/ui/shell.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/request_log.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace vqr::platform::ui {
namespace {

// An address such as "https://..." or "mailto:...": a scheme of two or more characters (a letter,
// then letters, digits, '+', '-' or '.') and a colon. One letter would be a drive, not a scheme.
bool is_address(std::string_view target) {
    const std::size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(target[0])) return false;
    for (const char c : target.substr(1, colon - 1)) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool start(const std::vector<std::string>& args, std::string_view parameters) {
    const auto command = quote_command_line(args);
    if (!command) return false;
    const std::string line = parameters.empty() ? *command : *command + " " + std::string(parameters);
    return Process::start(line).has_value();
}

bool is_program(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// Percent-escapes what may not stand in a file URL's path.
std::string file_url(const std::filesystem::path& path) {
    std::string url = "file://";
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos;
        url += plain ? std::string(1, static_cast<char>(c)) : format("%%%02X", c);
    }
    return url;
}

RequestLog& open_log() {
    static RequestLog instance;
    return instance;
}

}  // namespace

bool shell_open(std::string_view file, std::string_view parameters) {
    open_log().record(file);
    // A relative name would be found in the working folder, which may hold anything: only
    // addresses and absolute paths are opened. Neither starts with '-', which the opener would
    // take for an option.
    const std::filesystem::path path(file);
    if (path.is_absolute())
        return is_program(path) ? start({path.string()}, parameters) : start({"xdg-open", path.string()}, {});
    if (is_address(file)) return start({"xdg-open", std::string(file)}, {});
    return false;
}

std::vector<std::string> shell_open_requests() { return open_log().entries(); }

bool open_html_help(const std::filesystem::path& page, std::optional<int> topic) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(page, ec);
    if (ec) return false;
    if (std::filesystem::is_directory(file, ec)) file /= "index.html";
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::string url = file_url(file.lexically_normal());
    if (topic) url += format("#topic%d", *topic);
    return start({"xdg-open", url}, {});
}

}  // namespace vqr::platform::ui
