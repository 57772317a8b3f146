#pragma once
// The per-printer exclusion object of the entry icon dialog: a named mutex that exists while a
// dialog for that printer is open in any process.
#include <string>
#include <string_view>

namespace vqr {

// "ENTRY_ICON_DLG_MUOBJNAME_" + the printer name.
std::string EntryIconMutexName(std::string_view strPrinter);

// True when an entry icon dialog for the printer is open somewhere (its exclusion object exists).
bool MultiEntryIconDlgCheck(std::string_view strPrinter);

}  // namespace vqr
