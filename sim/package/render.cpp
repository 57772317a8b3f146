/*
 * Fills @NAME@ placeholders from a name–value list and builds the list the package's templates
 * use.
 */
#include "sim/package/render.h"

#include <algorithm>
#include <stdexcept>

#include "sim/package/files.h"

namespace vqr::sim {

std::string render(std::string_view text, const Vars& vars) {
    std::string out;
    std::size_t pos = 0;
    // Scans left to right. Text up to each '@' is copied, the name between it and the next '@' is
    // looked up by a linear search that takes the first match, and scanning resumes after the
    // closing '@'. With DRIVER=X, "a@DRIVER@b" gives "aXb", and "@@" looks up the empty name.
    while (pos < text.size()) {
        const std::size_t open = text.find('@', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('@', open + 1);
        if (close == std::string_view::npos) throw std::logic_error("template: unclosed '@'");
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto var = std::find_if(vars.begin(), vars.end(), [&](const auto& v) { return v.first == name; });
        if (var == vars.end()) throw std::logic_error("template: no value for @" + std::string(name) + "@");
        out.append(text.substr(pos, open - pos));
        out += var->second;
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

Vars package_vars(const Layout& layout) {
    Vars vars = {
        {"DRIVER", std::string(kDriverName)},
        {"MODEL", std::string(kModelId)},
        {"MODEL2", std::string(kSecondModelId)},
        {"INSTALL_DIR", layout.install_dir.string()},
        {"PROFILE_FILE", std::string(kProfileFile)},
        {"INSTALL_DATA_FILE", std::string(kInstallDataFile)},
    };
    // File keys are appended after the fixed names, so a key equal to one of those would be
    // shadowed by the earlier entry in render's first-match lookup.
    for (const PackageFile& f : package_files()) vars.emplace_back(f.key, f.configured_name);
    return vars;
}

}  // namespace vqr::sim
