/*
 * Renders the package's three text files from the template variables and writes them into the
 * layout, reporting each file written to `out`.
 */
#include "sim/install/text_files.h"

#include <stdexcept>

#include "platform/core/file.h"
#include "sim/package/install_data.h"
#include "sim/package/templates.h"

namespace vqr::sim {

using namespace vqr::platform;
namespace {

void write_text(const std::filesystem::path& file, const std::string& text, std::FILE* out) {
    if (!write_file(file, text)) throw std::runtime_error("cannot write " + file.string());
    std::fprintf(out, "wrote %s\n", file.c_str());
}

}  // namespace

// The install data is rendered once and that same text is both written and returned, so the
// registry step parses exactly what is on disk. A file that cannot be written throws before the
// next one is attempted.
std::string write_text_files(const Layout& layout, const Vars& vars, std::FILE* out) {
    const std::string installData = render_install_data(vars);
    write_text(layout.driver_data_file(), render(kDriverDataTemplate, vars), out);
    write_text(layout.install_data_file(), installData, out);
    write_text(layout.profile_file(), render(kProfileTemplate, vars), out);
    return installData;
}

}  // namespace vqr::sim
