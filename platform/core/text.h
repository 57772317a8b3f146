#pragma once
// Text helpers: UTF-8 in memory, UTF-16LE where bytes are fixed by a format.
#include <cstddef>
#include <string>
#include <string_view>

namespace vqr::platform {

// Invalid sequences and lone surrogates become U+FFFD; never throws on bad input.
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// UTF-16 units as little-endian bytes (two a unit, no terminator added), and back; a last odd
// byte is not a unit and is ignored.
std::string utf16le_bytes(std::u16string_view units);
std::u16string utf16_from_le_bytes(std::string_view bytes);

// Number of UTF-16 code units `text` takes.
std::size_t utf16_length(std::string_view text);

// True when `text` plus its terminating null fits a buffer of `units` UTF-16 units
// (a 260-unit path buffer holds at most 259 characters).
bool fits_utf16_buffer(std::string_view text, std::size_t units);

// Unicode simple case folding of one code point.
char32_t fold_case(char32_t c);

// Case-insensitive comparison under simple case folding (<0, 0, >0).
int compare_nocase(std::string_view a, std::string_view b);
int compare_nocase(std::u16string_view a, std::u16string_view b);
bool equals_nocase(std::string_view a, std::string_view b);
bool equals_nocase(std::u16string_view a, std::u16string_view b);

// Byte offset of the first case-insensitive match of `needle` at or after `from`, or npos.
std::size_t find_nocase(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// Folded copy, usable as a lookup key that ignores case.
std::string fold_string(std::string_view text);

// ASCII-only upper and lower case, for protocol words and hexadecimal text.
std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

// Trims blanks, tabs, CR and LF at both ends.
std::string_view trim(std::string_view text);

}  // namespace vqr::platform
