#pragma once
// The printer's status reply, rendered from its state in one of three forms:
//   binary  "@BDC ST2\r\n", 16-bit little-endian data length, then fields (code, length, data):
//           0x01 status, 0x02 error (when set), 0x04 warnings (when any), 0x06 paper path (when
//           set), 0x0E cartridge mask (when set, 4 bytes, most significant first), 0x0F inks
//           (length, entry size 3 or 4, entries code/colour/remaining[/extra]), 0x13 cancel
//           (0x81 or 0), 0x19 job (type 0, id least significant first, name; when set),
//           0x1F serial (when set), 0x24 logo flags (when set, 4 bytes, most significant first);
//   text    "@BDC ST\r\n" then "ST:xx;", "ER:xx;", "IQ:...;", "WR:xx,...;", "INK:xxxx,...;"
//           (ink code high, colour low), "CA:xx;", "RC:xx;", ended by 0x0C;
//   short   "hbm", a record 0x01 with the status code, then the record 0xFE with the status number.
// A raw reply in the state replaces all three.
#include <string>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

std::string render_status(const PrinterState& s, ReplyForm form);

}  // namespace vqr::sim::printer
