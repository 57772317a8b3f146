#pragma once
// Whole decimal numbers from command-line text.
#include <charconv>
#include <optional>
#include <string_view>

namespace vqr::platform {

// The number when the whole text is one decimal number of T's range; nullopt otherwise (empty
// text, signs T cannot hold, trailing characters, overflow).
template <typename T>
std::optional<T> parse_whole_number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace vqr::platform
