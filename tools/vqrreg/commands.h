#pragma once
// The vqrreg commands. Each throws ToolError on failure, before changing anything where the
// input is at fault.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tools/vqrreg/key_name.h"

namespace vqr::tools::vqrreg {

// Prints the key's values (or only `value`) with type and data, then its subkeys.
void query_key(const KeyName& key, const std::optional<std::string>& value);

// Creates the key; with `value`, also sets that value from `data` (an existing value only with `force`).
void add_key(const KeyName& key, const std::optional<std::string>& value, std::uint32_t type, std::string_view data,
             bool force);

// Deletes the key with its tree, or only `value`.
void delete_key(const KeyName& key, const std::optional<std::string>& value);

// Writes the key and its tree to `file` (an existing file only with `overwrite`).
void export_key(const KeyName& key, const std::filesystem::path& file, bool overwrite);

// Reads and checks the whole file, then writes its keys and values.
void import_file(const std::filesystem::path& file);

}  // namespace vqr::tools::vqrreg
