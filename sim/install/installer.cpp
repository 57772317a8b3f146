/*
 * Checks the root path and every printer and port name before touching anything, then derives the
 * layout and its template variables and runs the steps in order: directories, text files, built
 * files, spooler registration, registry values. The registry step parses the install data text
 * that the text-file step returns rather than rereading the file.
 */
#include "sim/install/installer.h"

#include <filesystem>

#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/spooler/names.h"
#include "sim/install/built_files.h"
#include "sim/install/registry_values.h"
#include "sim/install/spool_registration.h"
#include "sim/install/text_files.h"
#include "sim/package/render.h"

namespace vqr::sim {

using namespace vqr::platform;
namespace fs = std::filesystem;
namespace {

// Bytes below 0x20 and DEL count as control characters; bytes of 0x80 and above, as in UTF-8 text,
// pass.
bool has_control_char(std::string_view text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// The install data file holds the root in quoted fields: a ';' would start a comment there and a
// line break would end the entry.
void check_root(const fs::path& root) {
    const std::string text = root.string();
    if (text.find(';') != std::string::npos || has_control_char(text))
        throw InputError("the root directory \"" + text + "\" holds a ';' or a control character");
}

void check_printers(const std::vector<PrinterSpec>& printers) {
    for (const auto& p : printers) {
        if (!spool::detail::valid_printer_name(p.name)) throw InputError("bad printer name \"" + p.name + "\"");
        if (!spool::detail::valid_plain_name(p.port)) throw InputError("bad port name \"" + p.port + "\"");
    }
}

// The build directory holding bin/ (this program) and lib/.
fs::path build_dir() { return self_exe_path().parent_path().parent_path(); }

}  // namespace

void install_package(const std::vector<PrinterSpec>& printers, std::FILE* out) {
    const fs::path root = root_dir();
    check_root(root);
    check_printers(printers);
    const Layout layout = layout_for(root);
    const Vars vars = package_vars(layout);
    // These create_directories calls throw on failure, so the install stops before any file is
    // written.
    fs::create_directories(layout.driver_dir);
    fs::create_directories(layout.install_dir);
    const std::string installData = write_text_files(layout, vars, out);
    install_built_files(layout, build_dir(), out);
    register_with_spooler(layout, printers, out);
    // Receives the same install data text that was just written to the driver directory.
    write_registry_values(installData, layout, vars, out);
}

}  // namespace vqr::sim
