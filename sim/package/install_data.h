#pragma once
// The install data file: the registry values a driver installer writes, as REGPATH and REGENTER
// lines of the section "Install". Kept as tables so the installer can go through the same rows
// when it asks the parsed file what to write.
#include <span>
#include <string>

#include "sim/package/render.h"

namespace vqr::sim {

struct RegPathRow {
    const char* alias;
    const char* path;  // below HKEY_LOCAL_MACHINE; may hold @NAME@ placeholders
};

enum class DataKind {
    Text,       // a quoted string
    DriverDir,  // the macro DRIVERDIR followed by the quoted data ("" for the directory itself)
    Dword,      // a number written as it stands ("16", "0x10")
};

struct RegEnterRow {
    const char* alias;
    const char* value_name;  // may hold placeholders
    DataKind kind;
    const char* data;        // may hold placeholders
    const char* filters;     // operating-system filters after the data, "" for none
};

std::span<const RegPathRow> reg_path_rows();
std::span<const RegEnterRow> reg_enter_rows();

// The file's text with the rows rendered through `vars`; text fields are quoted, with any double
// quote inside doubled.
std::string render_install_data(const Vars& vars);

}  // namespace vqr::sim
