/*
 * Installs the package's built files by copying each one to a temporary file beside its
 * destination, setting its mode and then renaming it over the destination. Rows whose build file
 * is missing are only reported as skipped, so a partial build still installs what it has.
 */
#include "sim/install/built_files.h"

#include <stdexcept>

#include "platform/core/file.h"
#include "sim/package/files.h"

namespace vqr::sim {

using namespace vqr::platform;
namespace fs = std::filesystem;
namespace {

// The temporary file is created in the destination's own folder, so the rename stays within one
// file system; when any step fails the temporary file is removed and a runtime_error names the
// target.
void copy_replacing(const fs::path& from, const fs::path& to) {
    const auto temp = create_temp_file(to.parent_path(), "vqr");
    if (!temp) throw std::runtime_error("cannot create a file in " + to.parent_path().string());
    std::error_code ec;
    fs::copy_file(from, *temp, fs::copy_options::overwrite_existing, ec);
    // Mode 0755: only the owner may write, everyone may read and run the file.
    if (!ec) fs::permissions(*temp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec, ec);
    if (!ec) fs::rename(*temp, to, ec);
    if (ec) {
        fs::remove(*temp);
        throw std::runtime_error("cannot install " + to.string() + ": " + ec.message());
    }
}

}  // namespace

void install_built_files(const Layout& layout, const fs::path& buildDir, std::FILE* out) {
    for (const PackageFile& f : package_files()) {
        const fs::path from = buildDir / f.build_file;
        if (!file_exists(from)) {
            std::fprintf(out, "skipped %s: %s is not built\n", f.configured_name, f.build_file);
            continue;
        }
        // Only DriverDir rows go to the driver directory; every other row lands in the install
        // directory.
        const fs::path dir = f.destination == Destination::DriverDir ? layout.driver_dir : layout.install_dir;
        copy_replacing(from, dir / f.configured_name);
        std::fprintf(out, "installed %s\n", (dir / f.configured_name).c_str());
    }
}

}  // namespace vqr::sim
