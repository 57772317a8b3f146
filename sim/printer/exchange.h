#pragma once
// One command exchange with the virtual printer: the bytes sent on a channel and the reply the
// printer puts on that channel (nullopt: it stays silent).
//
// On channel 0x00000004 every reply is an SNMP response; a printer behind a print server answers
// only wrapped commands there, a printer reached directly also answers raw ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

// Uses up a reply queued for the command's code in the printer's state file.
std::optional<std::string> exchange(const PrinterState& s, std::uint32_t channel, std::string_view sent);

}  // namespace vqr::sim::printer
