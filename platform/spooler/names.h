#pragma once
// Which printer, driver and data value names the spooler accepts. Names come from outside; they
// are only ever stored and compared, never used as paths or SQL text.
#include <string>
#include <string_view>

namespace vqr::platform::spool::detail {

// A local printer name, or "\\server\printer" for a connection: 1 to 259 UTF-16 units, no control
// characters, no comma, and no backslash except those of the connection form.
bool valid_printer_name(std::string_view name);
// "\\server" of a connection name; empty for a local printer name.
std::string server_of(std::string_view printerName);
// Driver and printer data value names: 1 to 259 UTF-16 units, no control characters.
bool valid_plain_name(std::string_view name);

}  // namespace vqr::platform::spool::detail
