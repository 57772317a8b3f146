#pragma once
// Version information of the modules and programs we build, read without loading them.
//
// Each carries an ELF note section ".note.vqr.version": one note named "VQR", type 1, whose
// descriptor is pairs of NUL-terminated key and value ("ProductVersion", "3.0.0.1"). Files of
// either ELF class and byte order are read; anything malformed or cut short gives nullopt.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/elf/section.h"

namespace vqr::platform {

// The value of `key` (letter case ignored) in the file's version note; nullopt when the file
// cannot be read, is not ELF, has no such note or no such key.
std::optional<std::string> read_version_value(const std::filesystem::path& file, std::string_view key);

// The same for an ELF image held in memory.
std::optional<std::string> version_value_from_image(std::string_view image, std::string_view key);

// The parser both of the above use, over any source of bytes.
std::optional<std::string> find_version_value(const elf::ByteSource& read, std::string_view key);

}  // namespace vqr::platform
