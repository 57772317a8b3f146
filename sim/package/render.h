#pragma once
// Fills the package's templates: every @NAME@ is replaced by the value of NAME.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/package/package.h"

namespace vqr::sim {

using Vars = std::vector<std::pair<std::string, std::string>>;

// Throws std::logic_error for a name without a value or an unclosed "@": a template fault.
// Values are inserted as they are and never scanned again.
std::string render(std::string_view text, const Vars& vars);

// The package's names, the layout's paths and every installed file's configured name (by key).
Vars package_vars(const Layout& layout);

}  // namespace vqr::sim
