#pragma once
// The style names a resource source may use (WS_*, WS_EX_*, DS_*, BS_*, SS_*, ES_*, LVS_*, PBS_*).
#include <cstdint>
#include <optional>
#include <string_view>

namespace vqr::tools::vqrrc {

// The value of a style name, or nullopt when it is not one.
std::optional<std::uint32_t> style_word(std::string_view name);

}  // namespace vqr::tools::vqrrc
