/*
 * Holds the registry keys and values of the install data file as two constant tables and writes
 * them out as text. Each key row carries an alias, and each value row names one of those aliases
 * to say which key it goes under. The tables are exposed as spans for callers that walk the rows,
 * and render_install_data turns them into REGPATH and REGENTER lines in table order. Every path,
 * value name and data field passes through render, so each @NAME@ they hold must have an entry in
 * the Vars given, or rendering throws.
 */
#include "sim/package/install_data.h"

#include <stdexcept>

namespace vqr::sim {
namespace {

// Each alias used by the value rows below is defined here exactly once. The paths are written
// prefixed with HKEY_LOCAL_MACHINE by render_install_data.
constexpr RegPathRow kRegPaths[] = {
    {"DRV", "Software\\KALMO\\VQR3\\Driver\\@DRIVER@"},
    {"MENU", "Software\\KALMO\\VQR3\\Driver\\@DRIVER@\\Menu"},
    {"INKORDER", "Software\\KALMO\\VQR3\\Driver\\@DRIVER@\\InkOrder"},
    {"IOURL", "Software\\KALMO\\@DRIVER@ IO_URL"},
    {"TSURL", "Software\\KALMO\\@DRIVER@ TS_URL\\E"},
    {"PROFILE", "Software\\KALMO\\VQR3\\Profile"},
    {"COMMON", "Software\\KALMO\\VQR3\\VQRCommon"},
};

// Rows are written in this order. Two rows may share an alias and value name when their filters
// differ, as the two TWAPI32 rows do, and both lines are written. DriverDir data starts with "/"
// so it follows the directory macro, and Dword data holds plain numbers that go out unquoted.
constexpr RegEnterRow kRegEnters[] = {
    {"DRV", "InstallPath", DataKind::Text, "@INSTALL_DIR@", ""},
    {"DRV", "Profile", DataKind::Text, "@INSTALL_DIR@/@PROFILE_FILE@", ""},
    {"DRV", "K_SICN", DataKind::Text, "@INSTALL_DIR@/@TRAY_EXE@", ""},
    {"DRV", "K_SRUN", DataKind::Text, "@INSTALL_DIR@/@RUNNER_EXE@", ""},
    {"DRV", "K_SENV", DataKind::Text, "@INSTALL_DIR@/@RUNNER_EXE@", ""},
    {"DRV", "K_SRCV", DataKind::DriverDir, "/@SAGENT_DLL@", ""},
    {"DRV", "VQRSRV_NAME", DataKind::Text, "VQRSVC1.EXE", ""},
    {"DRV", "VQRSRV_INTERNALNAME", DataKind::Text, "KALMO_PM_RPCV2_01", ""},
    {"DRV", "ModelID", DataKind::Text, "@MODEL@", ""},
    {"DRV", "DepExe", DataKind::Text, "@INSTALL_DIR@/VQRINKOR.EXE", ""},
    {"DRV", "INKMONITOR_NAME", DataKind::Text, "@INSTALL_DIR@/@INKMON_EXE@", ""},
    {"DRV", "DriverUpdateName", DataKind::DriverDir, "/VQRDRVUP.EXE", ""},
    // The ink-shop module is installed but not named: naming it changes the preferences' page and
    // the ink-order program's starts. Tests name it where they need it.
    {"DRV", "SMRT_VENDIX", DataKind::Text, "", ""},
    // The old platform's link library is never taken here.
    {"DRV", "TWAPI32", DataKind::Text, "TWAPI9X.DLL", "WIN9X"},
    {"DRV", "TWAPI32", DataKind::Text, "@TWAPI_DLL@", "WINNT,WIN2KLATER"},
    {"DRV", "TWAPI_VERSION", DataKind::Dword, "4", ""},
    {"DRV", "SAgentType", DataKind::Dword, "1", ""},
    {"DRV", "SAgentControlDll", DataKind::DriverDir, "/@SAGENT_DLL@", ""},
    {"DRV", "ADDNETWORK_NAME", DataKind::Text, "VQRNETAG.EXE", ""},
    {"DRV", "MapFileName", DataKind::Text, "VqrV5MapFile_VQRIJ", ""},
    {"DRV", "LocalMonitoringTimer", DataKind::Text, "10", ""},
    {"DRV", "NetworkMonitoringTimer", DataKind::Text, "30", ""},
    {"MENU", "920", DataKind::Text, "@INSTALL_DIR@/@UTILITY_DLL@ /U 1", ""},
    {"MENU", "921", DataKind::Text, "@INSTALL_DIR@/@UTILITY_DLL@ /U 2", ""},
    {"MENU", "922", DataKind::Text, "@INSTALL_DIR@/@UTILITY_DLL@ /U 3", ""},
    {"MENU", "923", DataKind::Text, "@INSTALL_DIR@/@UTILITY_DLL@ /U 11", ""},
    {"MENU", "930", DataKind::Text, "@INSTALL_DIR@/VQRINKOR.EXE MENU", ""},
    {"MENU", "950", DataKind::Text, "https://www.example.com/vqr/support|", ""},
    {"MENU", "Separators", DataKind::Text, "3", ""},
    {"INKORDER", "InkTankType", DataKind::Text, "VQR-T100", ""},
    {"IOURL", "EnablePopup", DataKind::Dword, "1", ""},
    {"IOURL", "INK_OrderURL", DataKind::Text, "https://www.example.com/vqr/ink", ""},
    {"IOURL", "BorderLine", DataKind::Text, "20,10,5,0", ""},
    // The support page is the URL-redirection module's.
    {"TSURL", "TSupportURL", DataKind::Text, "GOKALMO", ""},
    {"PROFILE", "@MODEL@", DataKind::Text, "@INSTALL_DIR@/@PROFILE_FILE@", ""},
    {"PROFILE", "@MODEL2@", DataKind::Text, "@INSTALL_DIR@/@PROFILE_FILE@", ""},
    {"COMMON", "RST_FREPLACE", DataKind::Dword, "0", ""},
    {"COMMON", "ERR_TWAPIINUSE", DataKind::Dword, "0", ""},
    {"COMMON", "ERR_OTHERS", DataKind::Dword, "0", ""},
};

// Wraps the text in double quotes and doubles each quote inside it, so ab"c becomes "ab""c". An
// empty text gives just the two quotes.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Renders the data first, then formats it by kind. Text "x" gives "x" in quotes. DriverDir
// "/F.DLL" gives DRIVERDIR+"/F.DLL", and empty DriverDir data gives a bare DRIVERDIR. Dword "4"
// gives 4 unquoted. The throw is reached only by a DataKind value outside the three listed cases.
std::string data_field(const RegEnterRow& row, const Vars& vars) {
    const std::string data = render(row.data, vars);
    switch (row.kind) {
        case DataKind::Text:
            return quoted(data);
        case DataKind::DriverDir:
            return data.empty() ? "DRIVERDIR" : "DRIVERDIR+" + quoted(data);
        case DataKind::Dword:
            return data;
    }
    throw std::logic_error("install data: unknown data kind");
}

}  // namespace

std::span<const RegPathRow> reg_path_rows() { return kRegPaths; }
std::span<const RegEnterRow> reg_enter_rows() { return kRegEnters; }

std::string render_install_data(const Vars& vars) {
    // The header comment is rendered too, so DRIVER must have a value even if no row used it.
    std::string out = render("; Install data of the @DRIVER@ printer driver.\n[Install]\n", vars);
    for (const RegPathRow& p : kRegPaths)
        out += "REGPATH=" + std::string(p.alias) + "," + quoted("HKEY_LOCAL_MACHINE\\" + render(p.path, vars)) + "\n";
    for (const RegEnterRow& e : kRegEnters) {
        out += "REGENTER=" + std::string(e.alias) + "," + quoted(render(e.value_name, vars));
        out += "," + data_field(e, vars);
        // filters is "" for none, so its first character decides. A list such as WINNT,WIN2KLATER
        // is appended after one more comma, unquoted.
        if (*e.filters) out += "," + std::string(e.filters);
        out += "\n";
    }
    return out;
}

}  // namespace vqr::sim
