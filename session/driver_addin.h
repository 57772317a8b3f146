#pragma once
// The printer driver's add-in module, bound once per process and kept for its life.
#include <string_view>

#include "platform/module/module.h"

namespace vqr {

// Binds the add-in module of the installed driver `strDriver` (path
// from GetAddinModulePathOfDriver): the file must exist and load. Once a binding succeeded every
// later call answers true without looking again.
bool BindDriverAddin(std::string_view strDriver);
// The same for the driver of printer `strPrinter` (path from GetAddinModulePathOfPrinter).
bool BindDriverAddinOfPrinter(std::string_view strPrinter);

// The bound module, or nullptr; callers resolve its entry points by ordinal.
const platform::Module* GetDriverAddin();

}  // namespace vqr
