#pragma once
#include <cstdint>
#include <string_view>

namespace vqr::platform {

// 64-bit FNV-1a: a short, stable hash for names (not for security).
std::uint64_t fnv1a64(std::string_view bytes);

}  // namespace vqr::platform
