#pragma once
// The user's default language identifier, from the locale environment (LC_ALL, LC_MESSAGES,
// LANG in that order): primary language in the low 10 bits, sub language in the high 6 bits.
#include <cstdint>
#include <string_view>

namespace vqr {

inline constexpr std::uint16_t LANG_ID_ENGLISH_US = 0x0409;

inline constexpr std::uint16_t PrimaryLangId(std::uint16_t wLangId) { return wLangId & 0x3FF; }
inline constexpr std::uint16_t SubLangId(std::uint16_t wLangId) { return wLangId >> 10; }
inline constexpr std::uint16_t MakeLangId(std::uint16_t wPrimary, std::uint16_t wSub) {
    return static_cast<std::uint16_t>((wSub << 10) | wPrimary);
}

// The identifier of a locale name such as "ja_JP.UTF-8"; 0x0409 for "C", "POSIX", empty or an
// unknown language.
std::uint16_t LangIdFromLocale(std::string_view strLocale);

std::uint16_t GetUserDefaultLangID();

}  // namespace vqr
