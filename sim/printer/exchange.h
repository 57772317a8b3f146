#pragma once
// One command exchange with the virtual printer: the bytes sent on a channel and the packets the
// printer puts on that channel in answer, in order (none: it stays silent).
//
// On channel 0x00000004 every reply is an SNMP response; a printer behind a print server answers
// only wrapped commands there, a printer reached directly also answers raw ones. The state's
// stray packets come out there first.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

// Uses up a reply queued for the command's code and the stray packets in the printer's state file.
std::vector<std::string> exchange(const PrinterState& s, std::uint32_t channel, std::string_view sent);

}  // namespace vqr::sim::printer
