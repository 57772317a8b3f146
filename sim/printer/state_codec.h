#pragma once
// The printer-state file: a first line "vqrsim-printer 1", then one "key=value" line per field.
// Absent optional fields are absent lines; lists repeat their key ("ink=", "chip=", ...), and
// "channels=" holds the whole channel list (present and empty: no channels at all).
#include <optional>
#include <string>
#include <string_view>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

std::string encode_state(const PrinterState& s);
// nullopt for a file that is not a state file or holds a malformed line.
std::optional<PrinterState> decode_state(std::string_view text);

}  // namespace vqr::sim::printer
