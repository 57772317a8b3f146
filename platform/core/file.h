#pragma once
// Whole-file operations and private temporary files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vqr::platform {

bool file_exists(const std::filesystem::path& path);       // a regular file (or a link to one)
bool directory_exists(const std::filesystem::path& path);

// The file's bytes, or nullopt when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Replaces the file with `bytes`: written through the descriptor that made a sibling temporary
// file (".wr<hex>.TMP", locked while written), synced, renamed over the file and the folder
// synced, so readers never see half a file and a finished write survives a power loss. A
// symbolic link is followed, so its target is replaced and the link kept. Temporary files that
// killed writers left in the folder are removed. New files are private to the user (0600); a
// replaced file keeps its mode.
bool write_file(const std::filesystem::path& path, std::string_view bytes);

bool delete_file(const std::filesystem::path& path);

// Creates a new empty file in `dir` named <prefix><hex>.TMP (prefix cut to three characters),
// with O_EXCL|O_NOFOLLOW and mode 0600, and returns its path; nullopt when none could be made.
std::optional<std::filesystem::path> create_temp_file(const std::filesystem::path& dir, std::string_view prefix);

// Path of the running program.
std::filesystem::path self_exe_path();

}  // namespace vqr::platform
