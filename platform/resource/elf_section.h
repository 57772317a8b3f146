#pragma once
// Finds a named section in an ELF file image held in memory, without loading the file.
#include <optional>
#include <string>
#include <string_view>

namespace vqr::platform::res {

// The contents of section `name` in `image` (a 64-bit little-endian ELF file), pointing into
// `image`; nullopt with `error` set when the image is not such a file, is damaged or lacks it.
std::optional<std::string_view> find_elf_section(std::string_view image, std::string_view name, std::string& error);

}  // namespace vqr::platform::res
