/*
 * Parses vqrstat's arguments in one pass into options, returning the first problem as a
 * usage_error rather than throwing. Modes go through set_mode, which accepts a mode word repeated
 * but not two different ones. After the loop the combinations are checked, except for the helper
 * mode, which returns before them.
 */
#include "tools/vqrstat/options.h"

#include <charconv>

namespace vqr::tools::vqrstat {

namespace {

// Whole decimal numbers above 0 only: signs, trailing text, overflow and 0 give nullopt, e.g.
// "10s" or "0".
std::optional<unsigned> positive_number(const std::string& text) {
    unsigned value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace

const char* usage() {
    return "usage: vqrstat [--root DIR] [--once | --watch [--count N] [--interval S]] [--json] PRINTER\n"
           "       vqrstat [--root DIR] --raw PRINTER\n"
           "       vqrstat [--root DIR] --genuine [--json] [--answer ok|cancel] PRINTER\n"
           "  --once        one status poll (the default)\n"
           "  --watch       poll once per interval until --count polls are made or interrupted\n"
           "  --count N     number of polls of --watch\n"
           "  --interval S  seconds between polls (default: the printer's monitoring timer)\n"
           "  --json        one JSON object per poll, one per line\n"
           "  --raw         read one raw status reply and print it in hex\n"
           "  --genuine     ask the genuine-cartridge query as the driver does: result code, answer pair, six entries\n"
           "  --answer A    answer a cartridge warning with ok or cancel through automation (headless)\n"
           "  --answer-warnings PID A   answer the cartridge warnings of process PID (what --answer starts)\n";
}

std::variant<options, usage_error> parse_options(const std::vector<std::string>& args) {
    options o;
    bool mode_given = false;
    const auto set_mode = [&](mode m) -> std::optional<usage_error> {
        if (mode_given && o.run != m) return usage_error{"--once, --watch, --raw and --genuine exclude each other"};
        o.run = m;
        mode_given = true;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool has_value = i + 1 < args.size();
        if (word == "--answer") {
            // --answer needs a next word of exactly ok or cancel; when it is given twice the later
            // one counts.
            if (!has_value || (args[i + 1] != "ok" && args[i + 1] != "cancel")) return usage_error{"--answer takes ok or cancel"};
            o.answer_ok = args[++i] == "ok";
        } else if (word == "--answer-warnings") {
            // Both following words must exist: for {"--answer-warnings", "42", "ok"} at i 0, index
            // 2 is the last word and the check passes.
            if (i + 2 >= args.size()) return usage_error{"--answer-warnings needs a process id and ok or cancel"};
            const auto pid = positive_number(args[i + 1]);
            const std::string& answer = args[i + 2];
            if (!pid || (answer != "ok" && answer != "cancel")) return usage_error{"--answer-warnings needs a process id and ok or cancel"};
            if (auto e = set_mode(mode::answer_warnings)) return *e;
            o.answer_pid = *pid;
            o.answer_ok = answer == "ok";
            i += 2;
        } else if (word == "--root" || word == "--count" || word == "--interval") {
            // Empty values are refused; a repeated option keeps the last value.
            if (!has_value || args[i + 1].empty()) return usage_error{word + " needs a value"};
            const std::string& value = args[++i];
            if (word == "--root") {
                o.root = value;
                continue;
            }
            const auto n = positive_number(value);
            if (!n) return usage_error{word + " needs a positive whole number, not \"" + value + "\""};
            (word == "--count" ? o.count : o.interval) = *n;
        } else if (word == "--once" || word == "--watch" || word == "--raw" || word == "--genuine") {
            const mode m = word == "--once"    ? mode::once
                           : word == "--watch" ? mode::watch
                           : word == "--raw"   ? mode::raw
                                               : mode::genuine;
            if (auto e = set_mode(m)) return *e;
        } else if (word == "--json") {
            o.json = true;
        } else if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
            return usage_error{"unknown option " + word};
        } else if (o.printer.empty() && !word.empty()) {
            o.printer = word;
        } else {
            return usage_error{word.empty() ? "the printer name is empty" : "one printer only"};
        }
    }
    // Helper mode skips the printer and combination checks; for every other mode the first failing
    // check below is reported.
    if (o.run == mode::answer_warnings) return o;
    if (o.printer.empty()) return usage_error{"no printer named"};
    if (o.answer_ok && o.run != mode::genuine) return usage_error{"--answer goes with --genuine"};
    // This compares with the final mode, including the default: "--count 3 P" runs as once and is
    // refused.
    if ((o.count || o.interval) && o.run != mode::watch) return usage_error{"--count and --interval go with --watch"};
    if (o.json && o.run == mode::raw) return usage_error{"--json does not go with --raw"};
    return o;
}

}  // namespace vqr::tools::vqrstat
