#pragma once
// The root directory holds all machine and user state: hives, spooler, logs, locks, sockets.
#include <filesystem>
#include <string>
#include <string_view>

namespace vqr::platform {

// $VQR_ROOT, else $XDG_DATA_HOME/vqr3, else ~/.local/share/vqr3. Created (0700) on first use.
// Read on every call so a test or tool can switch roots by setting the variable.
std::filesystem::path root_dir();

// A folder under the root, created private to the user when missing.
std::filesystem::path root_subdir(std::string_view name);

// The common application data folder (Windows' CSIDL_COMMON_APPDATA): <root>/ProgramData.
std::filesystem::path common_appdata_dir();

// The temporary folder: <root>/Temp.
std::filesystem::path temp_dir();

// Folder of lock files that stand for named kernel objects: <root>/objects.
std::filesystem::path objects_dir();

// Short stable hash of the root path, so names of two roots never meet in global namespaces.
std::string root_tag();

// A kernel-object name made safe as one file name and unique per root:
// characters outside [A-Za-z0-9._-] are written as %XX of their UTF-8 bytes.
std::string object_file_name(std::string_view name);

}  // namespace vqr::platform
