#pragma once
// The root directory holds all machine and user state: hives, spooler, logs, locks, sockets.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vqr::platform {

// A root that cannot be used: none is named, or another user owns or can change it.
class RootError : public std::runtime_error {
public:
    explicit RootError(const std::string& what);
};

// $VQR_ROOT, else $XDG_DATA_HOME/vqr3, else $HOME/.local/share/vqr3; never a shared folder.
// Created (0700) on first use. Read on every call so a test or tool can switch roots by setting
// the variable. Throws RootError when there is no root or it is not private to the user.
std::filesystem::path root_dir();

// Why root_dir() would throw, as a message for the user; empty when the root is fit. Programs
// ask this first, so the user reads the reason rather than the failures it leads to.
std::string root_problem();

// Writes "<program>: <problem>" to stderr when the root is not fit; answers whether it did.
bool report_root_problem(const char* program);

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
