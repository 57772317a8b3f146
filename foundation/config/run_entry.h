#pragma once
// Log-on entries: a command line per printer under HKEY_CURRENT_USER's Run key (named by the
// printer, or by the port when there is no printer name), mirrored as an entry of the desktop's
// autostart folder so the desktop session starts the same program at log-in. The two are
// written and removed together.
#include <string>
#include <string_view>

namespace vqr {

// The Run value `strName`; empty when missing.
std::string ReadRunEntry(std::string_view strName);

// Sets the Run value and writes its autostart entry (none for an empty command line). False
// when the value cannot be written; an autostart entry that cannot be written is traced.
bool WriteRunEntry(std::string_view strName, std::string_view strCommandLine);

// Deletes the Run value and its autostart entry, then every autostart entry of ours whose Run
// value is gone. False when the value exists and cannot be deleted.
bool DeleteRunEntry(std::string_view strName);

// The autostart entry's id (file name without ".desktop") for the Run value `strName`.
std::string AutostartEntryId(std::string_view strName);

}  // namespace vqr
