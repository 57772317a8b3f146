#pragma once
// Private-profile (INI) files with the Windows rules: sections and keys compare trimmed and
// case-insensitively, values are trimmed and lose one pair of enclosing quotes, ';' starts a
// comment line. Files may be 8-bit (Latin-1), UTF-8 (with or without a byte-order mark) or
// UTF-16LE with its byte-order mark, with CR LF or LF line ends; a write keeps the file's
// encoding, line ends and every line it does not change.
//
// Two forms: buffer calls that fill a UTF-16 buffer of a given size in characters and answer
// the counts Windows answers, for code that depends on those size rules, and plain calls.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::platform::profile {

// ---- Buffer calls (names in UTF-8; a null section or key selects the listing forms) ----

// Value of `key` in `section`, else `default_value` with its trailing blanks removed (null is "").
// A result that does not fit is cut to size-1 characters, and the answer is size-1.
// With `key` null: the section's key names; with `section` null: the section names; both as
// name\0name\0\0, and a list that does not fit is cut, ends in two nulls and answers size-2.
// Answers the characters copied without the final null.
std::uint32_t get_private_profile_string(const char* section, const char* key, const char* default_value,
                                         char16_t* buffer, std::uint32_t size, const std::filesystem::path& file);

// The section's lines as key=value\0...\0\0 (comments and blank lines left out, values as
// written); size rules of the lists above.
std::uint32_t get_private_profile_section(const char* section, char16_t* buffer, std::uint32_t size,
                                          const std::filesystem::path& file);

// Every section name as name\0...\0\0; size rules of the lists above.
std::uint32_t get_private_profile_section_names(char16_t* buffer, std::uint32_t size,
                                                const std::filesystem::path& file);

// Sets `key` in `section` to `value`: a null value deletes the key, a null key deletes the
// section. Answers false when the file cannot be written or a name or value holds text that
// would not read back as written (a line break or NUL anywhere, '=' in a key, ']' in a section
// name, a key starting with ';' or '['). A null section with null key and value is the flush
// call, which has nothing to do here and succeeds.
bool write_private_profile_string(const char* section, const char* key, const char* value,
                                  const std::filesystem::path& file);

// ---- Plain calls ----

std::string read_string(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view default_value = {});

// Leading blanks, an optional sign and the decimal digits that follow ("12abc" is 12, "abc" is 0,
// wrapping like the 32-bit original); `default_value` when the key is missing or its value empty.
int read_int(const std::filesystem::path& file, std::string_view section, std::string_view key,
             int default_value);

// The section's lines as the section buffer holds them; empty when the section is missing.
std::vector<std::string> read_section(const std::filesystem::path& file, std::string_view section);
std::vector<std::string> read_section_names(const std::filesystem::path& file);
std::vector<std::string> read_key_names(const std::filesystem::path& file, std::string_view section);

// Same answers and checks as write_private_profile_string.
bool write_string(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string_view value);
bool delete_key(const std::filesystem::path& file, std::string_view section, std::string_view key);
bool delete_section(const std::filesystem::path& file, std::string_view section);

}  // namespace vqr::platform::profile
