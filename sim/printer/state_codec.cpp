/*
 * Writes a PrinterState as text and reads it back: a magic line, then one "key=value" line per
 * field. decode_state starts from a default-constructed PrinterState, not from default_state, and
 * hands each line to the reader in readers() whose key matches. The ink, chip, queued_reply,
 * stray_packet and fault readers add one element per line, so encode_state writes one such line
 * per element, in order. Optional fields are written only when set, so a decoded state keeps them
 * unset in the same cases.
 */
#include "sim/printer/state_codec.h"

#include <functional>
#include <vector>

#include "platform/core/format.h"
#include "sim/printer/tokens.h"

namespace vqr::sim::printer {

namespace {

using platform::format;

// decode_state rejects any text that does not begin with this line followed by a newline.
constexpr std::string_view kMagic = "vqrsim-printer 1";

std::string hex8(std::uint32_t v) { return format("0x%02X", v); }

// One field's reader: false when the value is malformed.
using Reader = std::function<bool(PrinterState&, std::string_view)>;

template <class T>
Reader number_field(T PrinterState::*member, std::int64_t hi) {
    // `hi` in the readers() table matches the range of T, so the cast cannot truncate. A failed
    // parse leaves the member unchanged, and the whole decode is then rejected.
    return [member, hi](PrinterState& s, std::string_view v) {
        const auto n = parse_number(v, 0, hi);
        if (n) s.*member = static_cast<T>(*n);
        return n.has_value();
    };
}

Reader optional_u32_field(std::optional<std::uint32_t> PrinterState::*member) {
    return [member](PrinterState& s, std::string_view v) {
        const auto n = parse_number(v, 0, 0xFFFFFFFF);
        if (n) s.*member = static_cast<std::uint32_t>(*n);
        return n.has_value();
    };
}

Reader text_field(std::string PrinterState::*member) {
    return [member](PrinterState& s, std::string_view v) {
        auto t = unescape_line(v);
        if (t) s.*member = std::move(*t);
        return t.has_value();
    };
}

Reader flag_field(bool PrinterState::*member) {
    return [member](PrinterState& s, std::string_view v) {
        const auto f = parse_flag(v);
        if (f) s.*member = *f;
        return f.has_value();
    };
}

// "NAME:RESULT|none:DELAY:0|1[:SIZE][:buffered]"
bool read_fault(PrinterState& s, std::string_view v) {
    // For example, "TWSend:none:250:1:64:buffered" gives no result override, a 250 ms delay, raise
    // set, size 64 and buffered_only set. If there is no second colon, c3 is also npos and the
    // line is rejected.
    const auto c1 = v.find(':');
    if (c1 == std::string_view::npos) return false;
    const std::string name(v.substr(0, c1));
    std::string_view rest = v.substr(c1 + 1);
    const auto c2 = rest.find(':');
    const auto c3 = c2 == std::string_view::npos ? c2 : rest.find(':', c2 + 1);
    if (c3 == std::string_view::npos) return false;
    Fault f;
    const std::string_view result = rest.substr(0, c2);
    if (result != "none") {
        const auto r = parse_number(result, INT32_MIN, INT32_MAX);
        if (!r) return false;
        f.result = static_cast<int>(*r);
    }
    const auto delay = parse_number(rest.substr(c2 + 1, c3 - c2 - 1), 0, 3600000);
    std::string_view flags = rest.substr(c3 + 1);
    const auto c4 = flags.find(':');
    const auto raise = parse_flag(flags.substr(0, c4));
    if (!delay || !raise) return false;
    f.delay_ms = static_cast<std::uint32_t>(*delay);
    f.raise = *raise;
    // What may follow the flag, each when set (states written before have neither): the
    // announced size, then "buffered".
    std::string_view extra = c4 == std::string_view::npos ? std::string_view{} : flags.substr(c4 + 1);
    constexpr std::string_view kBuffered = "buffered";
    // "buffered" may stand alone or follow the size, so its separating colon is removed only in
    // the second case; whatever is left must be the size.
    if (extra == kBuffered || extra.ends_with(":buffered")) {
        f.buffered_only = true;
        extra.remove_suffix(extra == kBuffered ? kBuffered.size() : kBuffered.size() + 1);
    }
    if (!extra.empty()) {
        const auto size = parse_number(extra, 0, INT32_MAX);
        if (!size) return false;
        f.size = static_cast<int>(*size);
    }
    // A later fault line for the same name replaces the earlier one.
    s.faults[name] = f;
    return true;
}

bool read_channels(PrinterState& s, std::string_view v) {
    std::vector<Channel> list;
    // An empty value gives a set but empty channel list, which is different from leaving the field
    // unset.
    while (!v.empty()) {
        const auto comma = v.find(',');
        const auto c = parse_channel(v.substr(0, comma));
        if (!c) return false;
        list.push_back(*c);
        v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
    }
    s.channels = std::move(list);
    return true;
}

bool read_warnings(PrinterState& s, std::string_view v) {
    // Clearing first makes a repeated warnings line replace the list instead of adding to it. An
    // empty value, as joined_warnings writes for no warnings, leaves the list empty.
    s.warnings.clear();
    while (!v.empty()) {
        const auto comma = v.find(',');
        const auto w = parse_number(v.substr(0, comma), 0, 255);
        if (!w) return false;
        s.warnings.push_back(static_cast<std::uint8_t>(*w));
        v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
    }
    return true;
}

// "CODE:HEX"
bool read_queued(PrinterState& s, std::string_view v) {
    const auto colon = v.find(':');
    // The code must be exactly two characters, so the hex bytes start at offset 3.
    if (colon != 2) return false;
    const auto bytes = parse_hex(v.substr(3));
    if (!bytes) return false;
    s.queued_replies.emplace_back(std::string(v.substr(0, 2)), *bytes);
    return true;
}

// "HEX"
bool read_stray(PrinterState& s, std::string_view v) {
    const auto bytes = parse_hex(v);
    if (bytes) s.stray_packets.push_back(*bytes);
    return bytes.has_value();
}

struct FieldReader {
    const char* key;
    Reader read;
};

const std::vector<FieldReader>& readers() {
    static const std::vector<FieldReader> table = {
        {"name", text_field(&PrinterState::name)},
        {"port", text_field(&PrinterState::port)},
        {"status", number_field(&PrinterState::status, 255)},
        {"error", number_field(&PrinterState::error, 255)},
        {"ink",
         [](PrinterState& s, std::string_view v) {
             auto ink = parse_ink(v);
             if (ink) s.inks.push_back(*ink);
             return ink.has_value();
         }},
        {"warnings", read_warnings},
        {"job_id", number_field(&PrinterState::job_id, 0xFFFFFFFF)},
        {"job_name", text_field(&PrinterState::job_name)},
        {"cancel", flag_field(&PrinterState::cancel)},
        {"paper_path", number_field(&PrinterState::paper_path, 255)},
        {"cartridge_mask", optional_u32_field(&PrinterState::cartridge_mask)},
        {"logo_flags", optional_u32_field(&PrinterState::logo_flags)},
        {"serial", text_field(&PrinterState::serial)},
        {"rc", number_field(&PrinterState::rc, 255)},
        {"short_status", number_field(&PrinterState::short_status, 255)},
        {"raw_reply",
         [](PrinterState& s, std::string_view v) {
             // A bad hex value leaves raw_reply unset, and the false return then rejects the whole
             // decode.
             s.raw_reply = parse_hex(v);
             return s.raw_reply.has_value();
         }},
        {"model", text_field(&PrinterState::model)},
        {"device_id",
         [](PrinterState& s, std::string_view v) {
             s.device_id = unescape_line(v);
             return s.device_id.has_value();
         }},
        {"network", flag_field(&PrinterState::network)},
        {"print_server", flag_field(&PrinterState::print_server)},
        {"snmp_error_status", number_field(&PrinterState::snmp_error_status, 0xFF)},
        {"snmp_bindings", number_field(&PrinterState::snmp_bindings, 0xFF)},
        {"channels", read_channels},
        {"remain_black", number_field(&PrinterState::remain_black, 0xFFFF)},
        {"remain_colour", number_field(&PrinterState::remain_colour, 0xFFFF)},
        {"chip",
         [](PrinterState& s, std::string_view v) {
             // Written escaped, as the logo may hold any byte.
             const auto text = unescape_line(v);
             auto chip = text ? parse_chip(*text) : std::nullopt;
             if (chip) s.chips.push_back(*chip);
             return chip.has_value();
         }},
        {"queued_reply", read_queued},
        {"stray_packet", read_stray},
        {"fault", read_fault},
    };
    return table;
}

// Gives comma-separated hex bytes, such as "0x11,0x05" for {0x11, 0x05}, in the form read_warnings
// accepts.
std::string joined_warnings(const std::vector<std::uint8_t>& warnings) {
    std::string out;
    for (std::uint8_t w : warnings) {
        if (!out.empty()) out += ',';
        out += hex8(w);
    }
    return out;
}

}  // namespace

std::string encode_state(const PrinterState& s) {
    std::string out(kMagic);
    out += '\n';
    // Values go in as they are: fault names and reply codes are not escaped and may hold a null.
    const auto line = [&out](const char* key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    // Each key written here needs an entry in readers(); decode_state rejects any key it does not
    // know.
    line("name", escape_line(s.name));
    line("port", escape_line(s.port));
    line("status", hex8(s.status));
    line("error", hex8(s.error));
    for (const Ink& ink : s.inks) line("ink", ink_text(ink));
    line("warnings", joined_warnings(s.warnings));
    line("job_id", format("%u", s.job_id));
    line("job_name", escape_line(s.job_name));
    line("cancel", s.cancel ? "1" : "0");
    line("paper_path", format("%u", s.paper_path));
    if (s.cartridge_mask) line("cartridge_mask", format("0x%08X", *s.cartridge_mask));
    if (s.logo_flags) line("logo_flags", format("0x%08X", *s.logo_flags));
    line("serial", escape_line(s.serial));
    line("rc", hex8(s.rc));
    line("short_status", format("%u", s.short_status));
    if (s.raw_reply) line("raw_reply", hex_text(*s.raw_reply));
    line("model", escape_line(s.model));
    if (s.device_id) line("device_id", escape_line(*s.device_id));
    line("network", s.network ? "1" : "0");
    line("print_server", s.print_server ? "1" : "0");
    line("snmp_error_status", format("%u", s.snmp_error_status));
    line("snmp_bindings", format("%u", s.snmp_bindings));
    // A set channel list is always written, even when empty, so "channels=" keeps it set and empty
    // after decoding.
    if (s.channels) {
        std::string list;
        for (const Channel& c : *s.channels) list += (list.empty() ? "" : ",") + channel_text(c);
        line("channels", list);
    }
    line("remain_black", format("0x%04X", s.remain_black));
    line("remain_colour", format("0x%04X", s.remain_colour));
    for (const Chip& chip : s.chips) line("chip", escape_line(chip_text(chip)));
    for (const auto& [code, bytes] : s.queued_replies) line("queued_reply", code + ":" + hex_text(bytes));
    for (const std::string& bytes : s.stray_packets) line("stray_packet", hex_text(bytes));
    // The map is iterated in name order, so faults come out sorted by entry point name. The line
    // follows read_fault's layout, and it adds the size and ":buffered" only when set.
    for (const auto& [name, f] : s.faults) {
        line("fault", name + format(":%s:%u:%d%s%s", f.result ? format("%d", *f.result).c_str() : "none", f.delay_ms,
                                    f.raise ? 1 : 0, f.size ? format(":%d", *f.size).c_str() : "",
                                    f.buffered_only ? ":buffered" : ""));
    }
    return out;
}

std::optional<PrinterState> decode_state(std::string_view text) {
    // substr clamps on short input, so text shorter than the magic fails the comparison without
    // going out of range.
    if (text.substr(0, kMagic.size()) != kMagic || text.size() <= kMagic.size() || text[kMagic.size()] != '\n') {
        return std::nullopt;
    }
    text.remove_prefix(kMagic.size() + 1);
    PrinterState s;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        // Blank lines are skipped, and a last line without a newline is still read.
        if (line.empty()) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, eq);
        // Only the first '=' separates key from value, so a value may itself contain '='. For a
        // single-valued key, a later line overwrites an earlier one.
        const std::string_view value = line.substr(eq + 1);
        bool known = false;
        for (const FieldReader& r : readers()) {
            if (key != r.key) continue;
            known = true;
            if (!r.read(s, value)) return std::nullopt;
            break;
        }
        if (!known) return std::nullopt;
    }
    return s;
}

}  // namespace vqr::sim::printer
