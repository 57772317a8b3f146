#pragma once
// The printer's answers to commands (a two-letter code, a 16-bit little-endian parameter length,
// the parameters):
//   "pe", "pj", "rs"  "<code>:01:OK;"
//   "rj"              "rj:OK;" (queue "rj:NA;" or "rj:BUSY;" to make the printer refuse)
//   "ex"              "@BDC PS\r\nIR:" black and colour remaining amounts (4 hex digits each) ";" 0x0C
//   "ii" 01 s         for cartridge slot s (1-n): "@BDC PS\r\nII:01;PDY:xx;PDM:xx;IC1:xxxx;IC2:xxxx;
//                     IK1:xx;IK2:xx;LOG:text;" 0x0C; any other slot "@BDC PS\r\nII:NA;" 0x0C
//   "st"              the binary status reply
// A reply queued for the code is answered first (and used up) instead.
#include <optional>
#include <string>
#include <string_view>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

// The two-letter code of a command; empty when the bytes are not a command.
std::string command_code(std::string_view command);

// The default answer; nullopt for a command the printer does not know.
std::optional<std::string> command_reply(const PrinterState& s, std::string_view command);

}  // namespace vqr::sim::printer
