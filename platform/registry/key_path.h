#pragma once
// Key paths: components separated by backslashes.
#include <string_view>
#include <vector>

namespace vqr::platform::reg::detail {

// The components of `path`; empty ones (leading, trailing or doubled backslashes) are dropped.
std::vector<std::string_view> split_key_path(std::string_view path);

}  // namespace vqr::platform::reg::detail
