/*
 * Parses and prints the value syntax shared by the state file and the command line. It covers
 * numbers in decimal or 0x-hexadecimal with range checks, ink levels that may also be one of four
 * words, and colon-separated ink, channel and chip records. It also covers hex byte strings,
 * on/off flags and a %XX escape that keeps text on one line. Each parse_ function returns nullopt
 * when any part is malformed.
 */
#include "sim/printer/tokens.h"

#include <array>
#include <limits>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/text.h"

namespace vqr::sim::printer {

namespace {

using platform::format;

struct LevelWord {
    const char* text;
    std::uint16_t level;
};
// These are the four words a level may take instead of a number. parse_level matches them ignoring
// case, and level_text prints them.
constexpr std::array<LevelWord, 4> kLevelWords = {{
    {"NA", kLevelNotAvailable},
    {"RE", kLevelReadError},
    {"WE", kLevelWriteError},
    {"CI", kLevelChipInvalid},
}};

struct FormWord {
    const char* text;
    ReplyForm form;
};
constexpr std::array<FormWord, 3> kFormWords = {{
    {"binary", ReplyForm::binary},
    {"text", ReplyForm::text},
    {"short", ReplyForm::short_tagged},
}};

// Splits at ':' into at most `limit` parts (the last keeps any further ':').
std::vector<std::string_view> split(std::string_view text, std::size_t limit) {
    std::vector<std::string_view> parts;
    // Splitting stops once limit - 1 parts are taken, so the last part keeps the rest: "1:2:3:4:5"
    // gives five parts with limit 5, and "1", "2", "3:4:5" with limit 3. Text without ':' yields
    // one part.
    while (parts.size() + 1 < limit) {
        const auto pos = text.find(':');
        if (pos == std::string_view::npos) break;
        parts.push_back(text.substr(0, pos));
        text.remove_prefix(pos + 1);
    }
    parts.push_back(text);
    return parts;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <class T>
std::optional<T> parse_as(std::string_view text, std::int64_t hi) {
    // The lower bound is 0, so a negative number is refused before the cast. The cast keeps every
    // bit as long as hi fits T.
    const auto v = parse_number(text, 0, hi);
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}

}  // namespace

std::optional<std::int64_t> parse_number(std::string_view text, std::int64_t lo, std::int64_t hi) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int base = 10;
    // The prefix counts only when digits follow it, so "0x" alone stays decimal and fails on 'x'.
    // The sign goes before the prefix: "-0x10" gives -16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // More than 16 digits is refused even in decimal, where 17 digits could still fit the type.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int d = hex_digit(c);
        if (d < 0 || d >= base) return std::nullopt;
        // Sixteen hexadecimal digits can exceed the type: such a number is out of any range.
        if (value > (std::numeric_limits<std::int64_t>::max() - d) / base) return std::nullopt;
        value = value * base + d;
    }
    if (negative) value = -value;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

std::optional<std::uint16_t> parse_level(std::string_view text) {
    for (const LevelWord& w : kLevelWords) {
        if (platform::equals_nocase(text, w.text)) return w.level;
    }
    // Any other text must be a number from 0 to 255.
    return parse_as<std::uint16_t>(text, 255);
}

std::string level_text(std::uint16_t level) {
    for (const LevelWord& w : kLevelWords) {
        if (w.level == level) return w.text;
    }
    return format("%u", level);
}

std::optional<Ink> parse_ink(std::string_view text) {
    // A limit of 5 lets a fifth part appear, so too many fields are refused: "1:2:3:4:5" fails,
    // while "0x10:0x02:NA" gives an ink with no extra.
    const auto parts = split(text, 5);
    if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
    const auto code = parse_as<std::uint8_t>(parts[0], 255);
    const auto colour = parse_as<std::uint8_t>(parts[1], 255);
    const auto level = parse_level(parts[2]);
    if (!code || !colour || !level) return std::nullopt;
    Ink ink{*code, *colour, *level, std::nullopt};
    if (parts.size() == 4) {
        ink.extra = parse_as<std::uint8_t>(parts[3], 255);
        if (!ink.extra) return std::nullopt;
    }
    return ink;
}

std::string ink_text(const Ink& ink) {
    std::string out = format("0x%02X:0x%02X:%s", ink.code, ink.colour, level_text(ink.level).c_str());
    if (ink.extra) out += format(":0x%02X", *ink.extra);
    return out;
}

std::optional<Channel> parse_channel(std::string_view text) {
    // With a limit of 3, a third part that holds more colons matches no form word and is refused.
    const auto parts = split(text, 3);
    if (parts.size() < 2) return std::nullopt;
    const auto id = parse_as<std::uint32_t>(parts[0], 0xFFFFFFFF);
    const auto mode = parse_as<std::uint16_t>(parts[1], 0xFFFF);
    if (!id || !mode) return std::nullopt;
    Channel c{*id, *mode, std::nullopt};
    if (parts.size() == 3) {
        for (const FormWord& w : kFormWords) {
            if (parts[2] == w.text) c.form = w.form;
        }
        if (!c.form) return std::nullopt;
    }
    return c;
}

std::string channel_text(const Channel& c) {
    std::string out = format("0x%08X:0x%04X", c.id, c.mode);
    for (const FormWord& w : kFormWords) {
        if (c.form && *c.form == w.form) out += format(":%s", w.text);
    }
    return out;
}

std::optional<Chip> parse_chip(std::string_view text) {
    // Exactly seven parts are needed. The logo is the last one and may itself hold ':'.
    const auto parts = split(text, 7);
    if (parts.size() != 7) return std::nullopt;
    const auto year = parse_as<std::uint8_t>(parts[0], 255);
    const auto month = parse_as<std::uint8_t>(parts[1], 255);
    const auto ic1 = parse_as<std::uint16_t>(parts[2], 0xFFFF);
    const auto ic2 = parse_as<std::uint16_t>(parts[3], 0xFFFF);
    const auto ik1 = parse_as<std::uint8_t>(parts[4], 255);
    const auto ik2 = parse_as<std::uint8_t>(parts[5], 255);
    // The logo ends at the reply's field separator, so it cannot hold one.
    if (!year || !month || !ic1 || !ic2 || !ik1 || !ik2 || parts[6].find(';') != std::string_view::npos) return std::nullopt;
    return Chip{*year, *month, *ic1, *ic2, *ik1, *ik2, std::string(parts[6])};
}

std::string chip_text(const Chip& c) {
    return format("0x%02X:0x%02X:0x%04X:0x%04X:0x%02X:0x%02X:%s", c.year, c.month, c.code1, c.code2, c.kind1, c.kind2,
                  c.logo.c_str());
}

std::optional<std::string> parse_hex(std::string_view text) {
    std::string out;
    int high = -1;
    for (char c : text) {
        // Blanks are skipped anywhere, even between the two digits of a byte: "0 A1B" gives bytes
        // 0x0A and 0x1B. An odd digit count is refused, and empty text gives empty bytes.
        if (c == ' ') continue;
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            out += static_cast<char>(high * 16 + d);
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return out;
}

std::string hex_text(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) out += format("%02X", b);
    return out;
}

std::optional<bool> parse_flag(std::string_view text) {
    // Besides the pairs named in the header, true and false are accepted as well, and the match
    // ignores case.
    for (const char* on : {"on", "1", "yes", "true"}) {
        if (platform::equals_nocase(text, on)) return true;
    }
    for (const char* off : {"off", "0", "no", "false"}) {
        if (platform::equals_nocase(text, off)) return false;
    }
    return std::nullopt;
}

std::string escape_line(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // Bytes from 0x80 up pass through unchanged. A newline becomes "%0A" and '%' itself
        // becomes "%25", so unescape_line restores the text exactly.
        if (c < 0x20 || c == '%' || c == 0x7F) {
            out += format("%%%02X", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> unescape_line(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters after it. Either hex case is accepted, so "%0a" and
        // "%0A" both give a newline.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hex_digit(text[i + 1]);
        const int lo = hex_digit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

}  // namespace vqr::sim::printer
