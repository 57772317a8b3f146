#pragma once
// vqrreg's export files, modelled on .reg files (UTF-8 text):
//
//   vqrreg export version 1
//
//   [HKEY_CURRENT_USER\Software\Kalmo\VQR3]
//   @="default value"
//   "Name"="text with \"quotes\" and \\ backslashes"
//   "Timer"=dword:0000000a
//   "Status"=hex:01,00,ff,20
//   "Path"=hex(2):25,00,54,00,00,00
//
// A REG_SZ is written as text when that text gives back exactly its bytes (one terminating null,
// no control characters); a REG_DWORD as dword: when it has four bytes; everything else as
// hex(type): with the type in hexadecimal (hex: alone is REG_BINARY). A long hex list ends its
// line with a backslash after a comma and goes on in the next line. Lines starting with ";" are comments.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "tools/vqrreg/key_name.h"

namespace vqr::tools::vqrreg {

inline constexpr std::string_view kRegFileHeader = "vqrreg export version 1";

struct FileValue {
    std::string name;
    std::uint32_t type;
    std::string bytes;
};

struct FileKey {
    KeyName key;
    std::vector<FileValue> values;
};

// The file text for `key` and every key below it. Throws ToolError.
std::string export_tree(const platform::reg::Key& key);

// Every key of the file with its values, in file order. Throws ToolError naming the line at fault.
std::vector<FileKey> parse_reg_file(std::string_view text);

}  // namespace vqr::tools::vqrreg
