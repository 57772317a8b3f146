#pragma once
// The per-printer exclusion object of the entry icon dialog: a named mutex that exists while a
// dialog for that printer is open in any process.
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/named_mutex.h"

namespace vqr {

// "ENTRY_ICON_DLG_MUOBJNAME_" + the printer name.
std::string EntryIconMutexName(std::string_view strPrinter);

// True when an entry icon dialog for the printer is open somewhere (its exclusion object exists).
bool MultiEntryIconDlgCheck(std::string_view strPrinter);

// Makes the printer's exclusion object into hMutex; false when another dialog holds it (it
// existed already, or appeared while this call made it).
bool CreateEntryIconMutex(std::string_view strPrinter, std::optional<platform::NamedMutex>& hMutex);

}  // namespace vqr
