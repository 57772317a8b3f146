#pragma once
// The files the package installs: built programs and modules copied under the names the
// configuration gives them. Templates refer to a file's configured name as @KEY@.
#include <span>

namespace vqr::sim {

enum class Destination { InstallDir, DriverDir };

struct PackageFile {
    const char* key;              // placeholder name in the templates
    const char* build_file;       // relative to the build directory
    Destination destination;
    const char* configured_name;  // file name in the destination
};

std::span<const PackageFile> package_files();

}  // namespace vqr::sim
