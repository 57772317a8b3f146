#pragma once
// Where printer states live: <root>/sim/printers/<escaped name>.printer, one file per printer.
// A printer without a file has its installed default state. Writers take the store's lock for
// their read-modify-write and replace the file atomically, so readers need no lock and never
// see half a state.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

std::filesystem::path printers_dir();
std::filesystem::path state_path(std::string_view name);

// Name kind 1: the printer of that name. Name kind 0: the printer whose port is `name` (ignoring
// case), else a default printer without a name on that port. nullopt when the file is unreadable
// or malformed, or for another kind or an empty name.
std::optional<PrinterState> load_printer(int nameKind, std::string_view name);

// Applies `change` to the named printer's state (its default when it has no file yet) and saves
// it. `change` returns false to leave the file as it was. False when the file is malformed or
// cannot be written.
bool update_printer(std::string_view name, const std::function<bool(PrinterState&)>& change);

// Back to the installed default: the file is removed.
bool reset_printer(std::string_view name);

// Every printer that has a state file, in name order.
std::vector<PrinterState> stored_printers();

}  // namespace vqr::sim::printer
