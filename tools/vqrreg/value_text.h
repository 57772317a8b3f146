#pragma once
// Value types and data as vqrreg's command line and query output write them.
#include <cstdint>
#include <string>
#include <string_view>

namespace vqr::tools::vqrreg {

// REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD or REG_BINARY (any case). Throws ToolError.
std::uint32_t parse_type_name(std::string_view name);
// The type's name; types without one show as their number, e.g. "REG_0xB".
std::string type_name(std::uint32_t type);

// The bytes of /d data: text for the string types (REG_MULTI_SZ items separated by the two
// characters \0), decimal or 0x-hexadecimal for REG_DWORD, hex digits for REG_BINARY.
// Throws ToolError on data the type cannot hold.
std::string data_from_text(std::uint32_t type, std::string_view text);

// Data for query output: text for string types (REG_MULTI_SZ items joined by \0), 0x-hex for a
// four-byte REG_DWORD, upper-case hex digits for everything else.
std::string data_to_text(std::uint32_t type, std::string_view bytes);

// Value of one hexadecimal digit, or -1.
int hex_value(char c);

}  // namespace vqr::tools::vqrreg
