/*
 * Writes the registry values the install data file defines: the system's data reader parses the
 * text, then each row of the package's REGENTER table is resolved to a key path and value name and
 * looked up in the reader's result, first as a string and then as a number.
 */
#include "sim/install/registry_values.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/config/dat_reader.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "sim/package/install_data.h"

namespace vqr::sim {

using namespace vqr::platform;
namespace {

// Finds the REGPATH row with this alias and fills in its variables; an alias with no REGPATH row
// is an error in the tables, thrown as logic_error.
std::string path_of(std::string_view alias, const Vars& vars) {
    for (const RegPathRow& p : reg_path_rows())
        if (alias == p.alias) return render(p.path, vars);
    throw std::logic_error("install data: no REGPATH for alias " + std::string(alias));
}

void set_value(const std::string& path, const std::string& name, std::uint32_t type, const std::string& bytes) {
    reg::Key key;
    // Creates the key under HKLM if it is absent, then sets the value; a failure in either call
    // becomes a runtime_error carrying the error code.
    long result = reg::Key::create(reg::Hive::LocalMachine, path, reg::KEY_ALL_ACCESS, key);
    if (result == reg::ERROR_SUCCESS) result = key.set_value(name, type, bytes);
    if (result != reg::ERROR_SUCCESS)
        throw std::runtime_error("cannot write HKLM\\" + path + " value \"" + name + "\" (error " +
                                 std::to_string(result) + ")");
}

}  // namespace

void write_registry_values(const std::string& installData, const Layout& layout, const Vars& vars, std::FILE* out) {
    DatReader reader;
    if (!reader.Load(installData, layout.driver_dir.string()))
        throw std::runtime_error("the install data file holds no usable REGPATH and REGENTER lines");
    std::vector<std::pair<std::string, std::string>> written;
    for (const RegEnterRow& row : reg_enter_rows()) {
        const std::string path = path_of(row.alias, vars);
        const std::string name = render(row.value_name, vars);
        // Rows resolving to the same path and value name, compared without case, are written only
        // once; the first row actually written wins.
        const bool seen = std::any_of(written.begin(), written.end(), [&](const auto& w) {
            return equals_nocase(w.first, path) && equals_nocase(w.second, name);
        });
        if (seen) continue;
        if (const auto text = reader.FindString(path, name)) {
            set_value(path, name, reg::REG_SZ, reg::sz_bytes(*text));
            std::fprintf(out, "HKLM\\%s\\%s = \"%s\"\n", path.c_str(), name.c_str(), text->c_str());
        } else if (const auto number = reader.FindDword(path, name)) {
            set_value(path, name, reg::REG_DWORD, reg::dword_bytes(*number));
            std::fprintf(out, "HKLM\\%s\\%s = %u\n", path.c_str(), name.c_str(), *number);
        } else {
            // A row the reader kept as neither string nor number is not marked as written, so a
            // later row with the same path and name still gets its turn.
            continue;  // filtered out for this system
        }
        written.emplace_back(path, name);
    }
}

}  // namespace vqr::sim
