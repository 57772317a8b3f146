/*
 * Implements the printer subcommand, which reads a verb and its words and edits the stored printer
 * state. Verbs are rows of one table holding a name, usage text, allowed argument counts and a
 * Change function. printer_main handles help, show, reset and scenario itself, then runs
 * change_state inside update_printer so the state is loaded, changed and saved in one call.
 * change_state checks the word count against the row before calling the Change, and each Change
 * reports a bad argument as text rather than throwing. Exit codes are 0 for success, 1 when the
 * state cannot be read, reset or saved, and 2 for a usage or argument fault.
 */
#include "sim/printer/printer_command.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "platform/core/format.h"
#include "sim/printer/scenario.h"
#include "sim/printer/state_codec.h"
#include "sim/printer/state_store.h"
#include "sim/printer/tokens.h"

namespace vqr::sim::printer {

namespace {

using platform::format;
using Args = std::span<const std::string>;

// A change to the state: empty on success, else what was wrong with the arguments.
using Change = std::function<std::string(PrinterState&, Args)>;

// min_args and max_args count the words after the verb. change runs only once the count is within
// them, so a Change may read a[0] whenever its row's min_args is at least 1.
struct Command {
    const char* name;
    const char* usage;
    std::size_t min_args;
    std::size_t max_args;
    Change change;
};

// Upper bound for list verbs: more than 255 words after the verb fails the count check.
constexpr std::size_t kMany = 255;

template <class T>
Change number_setter(T PrinterState::*member, std::int64_t hi) {
    // Parses a[0] in 0..hi and stores it cast to the member's type, so hi must fit that type. The
    // rows use 255 for byte fields.
    return [member, hi](PrinterState& s, Args a) -> std::string {
        const auto n = parse_number(a[0], 0, hi);
        if (!n) return "bad number \"" + a[0] + "\"";
        s.*member = static_cast<T>(*n);
        return {};
    };
}

// A byte whose absence is written 0xFF ("none").
Change byte_or_none(std::uint8_t PrinterState::*member) {
    // "none" stores 0xFF, and numbers are capped at 0xFE, so a byte that is set never reads as
    // none.
    return [member](PrinterState& s, Args a) -> std::string {
        if (a[0] == "none") {
            s.*member = 0xFF;
            return {};
        }
        return number_setter(member, 0xFE)(s, a);
    };
}

Change word_or_none(std::optional<std::uint32_t> PrinterState::*member) {
    // Same scheme with std::optional: "none" empties the field, and numbers may use the whole
    // 32-bit range.
    return [member](PrinterState& s, Args a) -> std::string {
        if (a[0] == "none") {
            s.*member = std::nullopt;
            return {};
        }
        const auto n = parse_number(a[0], 0, 0xFFFFFFFF);
        if (!n) return "bad number \"" + a[0] + "\"";
        s.*member = static_cast<std::uint32_t>(*n);
        return {};
    };
}

Change text_setter(std::string PrinterState::*member) {
    // The word is stored exactly as given, and an empty word is accepted.
    return [member](PrinterState& s, Args a) -> std::string {
        s.*member = a[0];
        return {};
    };
}

Change flag_setter(bool PrinterState::*member) {
    // Accepts whatever parse_flag accepts; the usage text offers on and off.
    return [member](PrinterState& s, Args a) -> std::string {
        const auto f = parse_flag(a[0]);
        if (!f) return "expected on or off, not \"" + a[0] + "\"";
        s.*member = *f;
        return {};
    };
}

// Parses every argument with `parse` into a list.
template <class T, class Parse>
std::optional<std::vector<T>> parse_all(Args a, Parse parse, std::string& error) {
    // Stops at the first bad word and sets error. Callers assign only after the whole list has
    // parsed, so a bad word leaves the state as it was. No words give an empty list.
    std::vector<T> list;
    for (const std::string& word : a) {
        auto item = parse(word);
        if (!item) {
            error = "bad item \"" + word + "\"";
            return std::nullopt;
        }
        list.push_back(static_cast<T>(*item));
    }
    return list;
}

// All words are parsed before the count is checked. So 11 good inks report "at most 10 inks",
// while a bad word anywhere is reported first. Zero words clear the list.
std::string set_inks(PrinterState& s, Args a) {
    std::string error;
    auto inks = parse_all<Ink>(a, parse_ink, error);
    if (!inks) return error;
    if (inks->size() > 10) return "at most 10 inks";
    s.inks = std::move(*inks);
    return {};
}

// Each warning code must lie in 0..255, and no words give an empty list.
std::string set_warnings(PrinterState& s, Args a) {
    std::string error;
    auto list = parse_all<std::uint8_t>(a, [](const std::string& w) { return parse_number(w, 0, 255); }, error);
    if (!list) return error;
    s.warnings = std::move(*list);
    return {};
}

// "none" clears the id and the name together. Otherwise a missing name clears the old one, so "job
// 5" after "job 5 X" leaves no name.
std::string set_job(PrinterState& s, Args a) {
    if (a[0] == "none") {
        if (a.size() > 1) return "\"none\" takes no name";
        s.job_id = 0;
        s.job_name.clear();
        return {};
    }
    const auto id = parse_number(a[0], 0, 0xFFFFFFFF);
    if (!id) return "bad job id \"" + a[0] + "\"";
    s.job_id = static_cast<std::uint32_t>(*id);
    s.job_name = a.size() > 1 ? a[1] : std::string();
    return {};
}

std::string set_paper_path(PrinterState& s, Args a) {
    // The message gives 0 as "none"; 3 or more is refused.
    const auto n = parse_number(a[0], 0, 2);
    if (!n) return "paper path is 0 (none), 1 or 2";
    s.paper_path = static_cast<std::uint8_t>(*n);
    return {};
}

// Any other word, even an empty one, becomes the device ID; --clear drops it.
std::string set_device_id(PrinterState& s, Args a) {
    if (a[0] == "--clear") {
        s.device_id = std::nullopt;
    } else {
        s.device_id = a[0];
    }
    return {};
}

// --default alone resets the field to nullopt. No words at all store an empty list instead, which
// is a different state.
std::string set_channels(PrinterState& s, Args a) {
    if (a.size() == 1 && a[0] == "--default") {
        s.channels = std::nullopt;
        return {};
    }
    std::string error;
    auto list = parse_all<Channel>(a, parse_channel, error);
    if (!list) return error;
    s.channels = std::move(*list);
    return {};
}

// Both amounts are parsed before either is stored, so one bad amount changes neither.
std::string set_remain(PrinterState& s, Args a) {
    const auto black = parse_number(a[0], 0, 0xFFFF);
    const auto colour = parse_number(a[1], 0, 0xFFFF);
    if (!black || !colour) return "remaining amounts are 0 to 0xFFFF";
    s.remain_black = static_cast<std::uint16_t>(*black);
    s.remain_colour = static_cast<std::uint16_t>(*colour);
    return {};
}

// Slots run 1..6. Setting slot 4 with two chips present grows the list to four, and slot 3 gets a
// default-constructed Chip. chip_information then answers for each slot up to the list's size.
std::string set_chip(PrinterState& s, Args a) {
    const auto slot = parse_number(a[0], 1, 6);
    if (!slot) return "slot is 1 to 6";
    const auto chip = parse_chip(a[1]);
    if (!chip) return "bad chip \"" + a[1] + "\"";
    if (s.chips.size() < static_cast<std::size_t>(*slot)) s.chips.resize(static_cast<std::size_t>(*slot));
    s.chips[static_cast<std::size_t>(*slot - 1)] = *chip;
    return {};
}

// A bad hex word leaves raw_reply empty in this working copy, and the error text makes the update
// callback refuse the change.
std::string set_reply(PrinterState& s, Args a) {
    if (a[0] == "--clear") {
        s.raw_reply = std::nullopt;
        return {};
    }
    s.raw_reply = parse_hex(a[0]);
    return s.raw_reply ? std::string() : "bad hex \"" + a[0] + "\"";
}

// stray HEX | stray --clear
std::string add_stray(PrinterState& s, Args a) {
    if (a[0] == "--clear") {
        s.stray_packets.clear();
        return {};
    }
    const auto bytes = parse_hex(a[0]);
    if (!bytes) return "bad hex \"" + a[0] + "\"";
    s.stray_packets.push_back(*bytes);
    return {};
}

// queue CODE TEXT | queue-hex CODE HEX | queue --clear
std::string queue_reply(PrinterState& s, Args a, bool hex) {
    if (a[0] == "--clear") {
        if (a.size() > 1) return "--clear takes nothing more";
        s.queued_replies.clear();
        return {};
    }
    if (a.size() != 2 || a[0].size() != 2) return "expected a two-letter command code and a reply";
    const auto bytes = hex ? parse_hex(a[1]) : std::optional<std::string>(a[1]);
    if (!bytes) return "bad hex \"" + a[1] + "\"";
    s.queued_replies.emplace_back(a[0], *bytes);
    return {};
}

// fault ENTRY return N | delay MS | size N | throw | buffered ; fault --clear [ENTRY]
std::string set_fault(PrinterState& s, Args a) {
    if (a[0] == "--clear") {
        if (a.size() == 1) {
            s.faults.clear();
        } else {
            s.faults.erase(a[1]);
        }
        return {};
    }
    const auto& names = entry_point_names();
    if (std::find(names.begin(), names.end(), a[0]) == names.end()) return "unknown entry point \"" + a[0] + "\"";
    Fault& f = s.faults[a[0]];
    if (a.size() == 2 && a[1] == "throw") {
        f.raise = true;
        return {};
    }
    if (a.size() == 2 && a[1] == "buffered") {
        f.buffered_only = true;
        return {};
    }
    if (a.size() == 3 && a[1] == "return") {
        // The result may be any 32-bit signed value, negatives included.
        const auto r = parse_number(a[2], INT32_MIN, INT32_MAX);
        if (!r) return "bad result \"" + a[2] + "\"";
        f.result = static_cast<int>(*r);
        return {};
    }
    if (a.size() == 3 && a[1] == "size") {
        const auto n = parse_number(a[2], 0, INT32_MAX);
        if (!n) return "size is 0 to 2147483647 bytes";
        f.size = static_cast<int>(*n);
        return {};
    }
    if (a.size() == 3 && a[1] == "delay") {
        const auto ms = parse_number(a[2], 0, 3600000);
        if (!ms) return "delay is 0 to 3600000 ms";
        f.delay_ms = static_cast<std::uint32_t>(*ms);
        return {};
    }
    return "expected: return N, delay MS, size N, throw or buffered";
}

// Built once on first use and returned by reference. Row order is also the order print_usage lists
// them in.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"status", "CODE", 1, 1, number_setter(&PrinterState::status, 255)},
        {"error", "CODE|none", 1, 1, byte_or_none(&PrinterState::error)},
        {"inks", "[CODE:COLOUR:LEVEL[:EXTRA]...] (LEVEL 0-255, NA, RE, WE or CI)", 0, kMany, set_inks},
        {"warnings", "[CODE...]", 0, kMany, set_warnings},
        {"job", "ID [NAME] | none", 1, 2, set_job},
        {"cancel", "on|off", 1, 1, flag_setter(&PrinterState::cancel)},
        {"paper-path", "0|1|2", 1, 1, set_paper_path},
        {"cartridge-mask", "WORD|none", 1, 1, word_or_none(&PrinterState::cartridge_mask)},
        {"logo-flags", "WORD|none", 1, 1, word_or_none(&PrinterState::logo_flags)},
        {"serial", "TEXT", 1, 1, text_setter(&PrinterState::serial)},
        {"rc", "CODE|none", 1, 1, byte_or_none(&PrinterState::rc)},
        {"short-status", "NUMBER", 1, 1, number_setter(&PrinterState::short_status, 255)},
        {"port", "PORT", 1, 1, text_setter(&PrinterState::port)},
        {"model", "TEXT", 1, 1, text_setter(&PrinterState::model)},
        {"device-id", "TEXT | --clear", 1, 1, set_device_id},
        {"network", "on|off", 1, 1, flag_setter(&PrinterState::network)},
        {"print-server", "on|off", 1, 1, flag_setter(&PrinterState::print_server)},
        {"snmp-error-status", "NUMBER", 1, 1, number_setter(&PrinterState::snmp_error_status, 255)},
        {"snmp-bindings", "NUMBER", 1, 1, number_setter(&PrinterState::snmp_bindings, 255)},
        {"channels", "ID:MODE[:binary|text|short]... | --default", 0, kMany, set_channels},
        {"remain", "BLACK COLOUR", 2, 2, set_remain},
        {"chip", "SLOT YEAR:MONTH:IC1:IC2:IK1:IK2:LOGO", 2, 2, set_chip},
        {"reply", "HEX | --clear", 1, 1, set_reply},
        {"stray", "HEX | --clear", 1, 1, add_stray},
        {"queue", "CODE TEXT | --clear", 1, 2, [](PrinterState& s, Args a) { return queue_reply(s, a, false); }},
        {"queue-hex", "CODE HEX", 2, 2, [](PrinterState& s, Args a) { return queue_reply(s, a, true); }},
        {"fault", "ENTRY return N | ENTRY delay MS | ENTRY size N | ENTRY throw | ENTRY buffered | --clear [ENTRY]", 1, 3,
         set_fault},
    };
    return table;
}

// Exact, case-sensitive match on the verb, checked by a linear search.
const Command* find_command(std::string_view verb) {
    for (const Command& c : commands()) {
        if (verb == c.name) return &c;
    }
    return nullptr;
}

// show, reset and scenario are not table rows, so their lines are written here separately.
void print_usage(std::FILE* to) {
    std::fputs("usage: vqrsim printer [--root DIR] NAME [COMMAND ARGS...]\n"
               "  show                       print the state (also with no command)\n"
               "  reset                      back to the installed default\n",
               to);
    for (const Command& c : commands()) std::fprintf(to, "  %-14s %s\n", c.name, c.usage);
    std::fprintf(to, "  %-14s %s\n", "scenario", scenario_usage());
}

// Prints the encoded state, then lines starting with "#" for the device ID and each effective
// channel. An unreadable state gives exit 1.
int show(const std::string& name, std::FILE* out, std::FILE* err) {
    const auto state = load_printer(1, name);
    if (!state) {
        std::fprintf(err, "vqrsim printer: the state of \"%s\" is unreadable\n", name.c_str());
        return 1;
    }
    std::fputs(encode_state(*state).c_str(), out);
    std::fprintf(out, "# device ID: %s\n", escape_line(device_id(*state)).c_str());
    for (const Channel& c : effective_channels(*state)) std::fprintf(out, "# channel: %s\n", channel_text(c).c_str());
    return 0;
}

}  // namespace

int printer_main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    // No arguments at all is a usage fault: the usage goes to err and the exit code is 2. "--help"
    // in the name's place prints to out and exits 0.
    if (args.empty() || args[0] == "--help") {
        print_usage(args.empty() ? err : out);
        return args.empty() ? 2 : 0;
    }
    const std::string& name = args[0];
    if (name.empty()) {
        std::fputs("vqrsim printer: the printer name is empty\n", err);
        return 2;
    }
    if (args.size() == 1 || (args.size() == 2 && args[1] == "show")) return show(name, out, err);
    const std::string& verb = args[1];
    const Args rest(args.begin() + 2, args.end());
    if (verb == "reset" && rest.empty()) {
        if (reset_printer(name)) return 0;
        std::fprintf(err, "vqrsim printer: cannot reset \"%s\"\n", name.c_str());
        return 1;
    }
    if (verb == "scenario") return scenario_main(name, rest, out, err);
    // Checked here so an unknown verb also prints the usage; change_state repeats this lookup.
    if (find_command(verb) == nullptr) {
        std::fprintf(err, "vqrsim printer: unknown command \"%s\"\n", verb.c_str());
        print_usage(err);
        return 2;
    }
    std::string error;
    // The words from the verb on are passed. The callback returns false when the change was
    // refused.
    const bool saved = update_printer(name, [&](PrinterState& s) {
        error = change_state(s, Args(args).subspan(1));
        return error.empty();
    });
    // Checked before saved, so a refused change exits 2 whatever update_printer reported.
    if (!error.empty()) {
        std::fprintf(err, "%s\n", error.c_str());
        return 2;
    }
    if (saved) return 0;
    std::fprintf(err, "vqrsim printer: cannot save the state of \"%s\"\n", name.c_str());
    return 1;
}

// words[0] is the verb. For example, {"remain","10"} fails the 2..2 count and returns that verb's
// usage line. An error text from the Change is prefixed with the verb's name.
std::string change_state(PrinterState& s, std::span<const std::string> words) {
    if (words.empty()) return "vqrsim printer: no command";
    const Command* c = find_command(words[0]);
    if (c == nullptr) return "vqrsim printer: unknown command \"" + words[0] + "\"";
    const Args rest = words.subspan(1);
    if (rest.size() < c->min_args || rest.size() > c->max_args) return format("usage: vqrsim printer NAME %s %s", c->name, c->usage);
    const std::string error = c->change(s, rest);
    return error.empty() ? error : format("vqrsim printer %s: %s", c->name, error.c_str());
}

}  // namespace vqr::sim::printer
