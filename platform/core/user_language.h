#pragma once
// The user's language as a language identifier: primary language in the low 10 bits, sub
// language in the high 6 bits. It comes from the locale environment, LC_ALL, then LC_MESSAGES,
// then LANG, as POSIX orders them for the texts a program shows.
#include <cstdint>
#include <string>
#include <string_view>

namespace vqr::platform {

inline constexpr std::uint16_t kLangIdEnglishUs = 0x0409;
inline constexpr std::uint16_t kPrimaryLangEnglish = 0x09;
inline constexpr std::uint16_t kPrimaryLangGerman = 0x07;

inline constexpr std::uint16_t primary_lang_id(std::uint16_t langId) { return langId & 0x3FF; }
inline constexpr std::uint16_t sub_lang_id(std::uint16_t langId) { return langId >> 10; }
inline constexpr std::uint16_t make_lang_id(std::uint16_t primary, std::uint16_t sub) {
    return static_cast<std::uint16_t>((sub << 10) | primary);
}

// The identifier of a locale name such as "ja_JP.UTF-8"; 0x0409 for "C", "POSIX", empty or an
// unknown language.
std::uint16_t lang_id_from_locale(std::string_view locale);

// The user's default language identifier (0x0409 when the environment names none).
std::uint16_t user_default_lang_id();

// The territory of a locale name in capitals ("DE" for "de_DE.UTF-8", "419" for "es_419");
// empty for "C", "POSIX" or a name without one.
std::string territory_from_locale(std::string_view locale);

// The user's territory: from the first of LC_ALL, LC_ADDRESS and LANG that is set and not empty,
// as POSIX orders them for addresses; empty when that one names no territory.
std::string user_territory();

}  // namespace vqr::platform
