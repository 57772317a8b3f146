#pragma once
// Texts from resource modules used as formats. A resource module is outside input, so its
// placeholders are filled by substitution, never handed to printf.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vqr {

// Replaces each "%s" or "%d" by the next argument text (nothing once they run out) and "%%" by
// "%"; every other character, including any other "%" sequence, is copied as it stands.
std::string FormatResourceText(std::string_view strFormat, const std::vector<std::string>& args);

// The text cut to at most nUnits UTF-16 units, never inside a character.
std::string TruncateUtf16(std::string_view strText, std::size_t nUnits);

}  // namespace vqr
