#pragma once
// The words of the printer-state file and of `vqrsim printer`: one syntax for both, so a value
// shown by the tool can be given back to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

// "0x" + hexadecimal, or decimal; optionally negative; within [lo, hi].
std::optional<std::int64_t> parse_number(std::string_view text, std::int64_t lo, std::int64_t hi);
std::optional<std::uint16_t> parse_level(std::string_view text);  // 0-255, "NA", "RE", "WE", "CI"
std::optional<Ink> parse_ink(std::string_view text);               // CODE:COLOUR:LEVEL[:EXTRA]
std::optional<Channel> parse_channel(std::string_view text);       // ID:MODE[:binary|text|short]
std::optional<Chip> parse_chip(std::string_view text);             // YEAR:MONTH:IC1:IC2:IK1:IK2:LOGO
std::optional<std::string> parse_hex(std::string_view text);       // pairs of hex digits, blanks allowed
std::optional<bool> parse_flag(std::string_view text);             // on/off, 1/0, yes/no

std::string level_text(std::uint16_t level);
std::string ink_text(const Ink& ink);
std::string channel_text(const Channel& c);
std::string chip_text(const Chip& c);
std::string hex_text(std::string_view bytes);

// Text that stays on one line: '%', control bytes and DEL as %XX.
std::string escape_line(std::string_view text);
std::optional<std::string> unescape_line(std::string_view text);

}  // namespace vqr::sim::printer
