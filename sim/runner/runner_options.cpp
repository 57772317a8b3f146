/*
 * Turns the runner's arguments into runner_options. Help flags are pulled out first, and the rest
 * is rebuilt into one Windows-style command line that CommandInfo parses, including any option
 * file it names. The printer fields come from CommandInfo, and the flags and the /J number come
 * from its option list, with names compared without regard to case.
 */
#include "sim/runner/runner_options.h"

#include <charconv>
#include <string_view>

#include "foundation/cmdline/command_info.h"
#include "platform/core/text.h"

namespace vqr::sim {

using namespace vqr::platform;

namespace {

// Options of the vocabulary that carry a value; the others are flags.
constexpr const char* kValueOptions[] = {"P", "D", "O", "M", "FU", "EF", "HWND", "J", "KLM", "T", "L", "N",
                                         "IC", "CN", "TC", "X", "PS", "RP", nullptr};

// True for "/NAME" or "/NAME<count>" of a value option.
bool takes_value(std::string_view option) {
    // "P12" gives "P", and "FU" with no digit stays whole because npos keeps the full string.
    const std::string_view name = option.substr(0, option.find_first_of("0123456789"));
    // The table ends at its null entry.
    for (const char* const* value = kValueOptions; *value != nullptr; ++value) {
        if (equals_nocase(name, *value)) return true;
    }
    return false;
}

}  // namespace

// Example: {"/FU", "/tmp/K_S1.TMP", "/S"} gives `/FU "/tmp/K_S1.TMP" /S`. Any argument not taken
// as an option is quoted too.
std::string option_line(const std::vector<std::string>& args) {
    std::string line;
    bool value_next = false;
    for (const std::string& arg : args) {
        if (!line.empty()) line += ' ';
        // A path such as "/tmp/K_S1.TMP" after "/FU" is a value, not an option.
        if (!value_next && !arg.empty() && arg[0] == '/') {
            line += arg;
            // A flag such as "/S" leaves value_next false, so a following "/x" is read as an
            // option again.
            value_next = takes_value(arg.substr(1));
        } else {
            line += '"' + arg + '"';
            value_next = false;
        }
    }
    return line;
}

std::optional<runner_options> parse_runner_options(const std::vector<std::string>& args, std::string& error) {
    runner_options o;
    std::vector<std::string> options;
    for (const std::string& arg : args) {
        // A help flag anywhere wins, and the other arguments are not parsed.
        if (arg == "--help" || arg == "-h") o.help = true;
        else options.push_back(arg);
    }
    if (o.help) return o;
    CommandInfo info;
    // Any parse failure is reported as an unreadable option file.
    if (!info.parse(option_line(options))) {
        error = "the option file " + info.m_szOptionFile + " cannot be read";
        return std::nullopt;
    }
    o.printer = info.m_szPrinterName;
    o.driver = info.m_szDriverName;
    o.port = info.m_szPortName;
    o.model = info.m_szModelID;
    for (const CommandOption& option : info.m_aOptions) {
        if (equals_nocase(option.m_strName, u"S")) o.view = VIEW_POPUP;
        if (equals_nocase(option.m_strName, u"TD")) o.entry_icon_dialog = true;
        if (equals_nocase(option.m_strName, u"E")) o.preferences = true;
        if (equals_nocase(option.m_strName, u"J")) {
            const std::string text = utf16_to_utf8(option.m_strValue);
            std::uint32_t job = 0;
            // Rejects "-1", "12a", an empty value and anything above 4294967295. A repeated /J
            // keeps the last one.
            const auto result = std::from_chars(text.data(), text.data() + text.size(), job);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
                error = "/J needs a job number, not \"" + text + "\"";
                return std::nullopt;
            }
            o.job = job;
        }
    }
    // /J overrides /S, whatever their order.
    if (o.job) o.view = VIEW_PROGRESS;
    return o;
}


}  // namespace vqr::sim
