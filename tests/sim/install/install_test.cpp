// vqrsim install run as a real program; what it leaves is read back through the platform APIs,
// the system's own install data reader and the admin tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/config/dat_reader.h"
#include "platform/core/file.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::reg;
namespace spool = platform::spool;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Enumeration failure is only a non-fatal expectation, so the caller still receives whatever list
// was filled.
std::vector<spool::PrinterInfo> printers() {
    std::vector<spool::PrinterInfo> out;
    EXPECT_EQ(spool::spooler()->enum_printers(spool::PRINTER_ENUM_LOCAL, out), spool::ERROR_SUCCESS);
    return out;
}

// Reduces a registry value to its type and a text form, so expected values of any type can be
// written and compared as strings.
struct Value {
    std::uint32_t type;
    std::string text;  // REG_SZ as text, REG_DWORD in decimal
};

// A key that fails to open yields an empty map, so callers see a missing name rather than an
// error. The std::map orders entries by name, whatever order enumeration used.
std::map<std::string, Value> values_of(const std::string& path) {
    std::map<std::string, Value> out;
    reg::Key key;
    if (reg::Key::open(reg::Hive::LocalMachine, path, reg::KEY_READ, key) != reg::ERROR_SUCCESS) return out;
    std::string name, bytes;
    std::uint32_t type = 0;
    // Reads by index until enum_value stops returning success. DWORDs become decimal text, and
    // every other type goes through sz_from_bytes.
    for (std::uint32_t i = 0; key.enum_value(i, &name, &type, &bytes) == reg::ERROR_SUCCESS; ++i)
        out[name] = {type, type == reg::REG_DWORD ? std::to_string(reg::dword_from_bytes(bytes))
                                                  : reg::sz_from_bytes(bytes)};
    return out;
}

// Every key below `path` with its values, one line each, in the registry's stable order.
void dump_tree(const std::string& path, std::string& out) {
    // Values come first, sorted by name, then each subkey is walked depth first. A key that cannot
    // be opened adds nothing.
    for (const auto& [name, v] : values_of(path)) out += path + "\\" + name + "=" + v.text + "\n";
    reg::Key key;
    if (reg::Key::open(reg::Hive::LocalMachine, path, reg::KEY_READ, key) != reg::ERROR_SUCCESS) return;
    std::string sub;
    for (std::uint32_t i = 0; key.enum_subkey(i, &sub) == reg::ERROR_SUCCESS; ++i) dump_tree(path + "\\" + sub, out);
}

// The spooler's drivers and printers, the registry below Software\KALMO and every file of the
// package with its bytes.
std::string snapshot() {
    // Builds a text image of everything an install touches, so two installs can be compared as one
    // string; every part must come out in a stable order for that comparison to mean anything.
    std::string out;
    std::vector<spool::DriverInfo> drivers;
    EXPECT_EQ(spool::spooler()->enum_printer_drivers(3, drivers), spool::ERROR_SUCCESS);
    for (const auto& d : drivers) out += d.name + "|" + d.driverPath + "|" + d.dataFile + "|" + d.configFile + "\n";
    for (const auto& p : printers())
        out += p.printerName + "|" + p.portName + "|" + p.driverName + "|" + std::to_string(p.attributes) + "\n";
    dump_tree("Software\\KALMO", out);
    std::vector<fs::path> files;
    // recursive_directory_iterator throws filesystem_error if either directory is missing, so this
    // is only called after an install.
    for (const fs::path& dir : {driver_dir(), install_dir()})
        for (const auto& e : fs::recursive_directory_iterator(dir)) files.push_back(e.path());
    // Directory iteration order is unspecified, so paths are sorted before they are written.
    std::sort(files.begin(), files.end());
    // Any path read_file cannot return still appears, with a marker in place of its bytes.
    for (const auto& f : files) out += f.string() + "\n" + platform::read_file(f).value_or("<unreadable>") + "\n";
    return out;
}

// vqrreg prints name, type and data separated by four spaces, and shows DWORDs in hex.
// TWAPI_VERSION therefore appears as 0x4 here, while values_of gives "4".
TEST(VqrsimInstall, AdminToolsSeeThePrintersAndTheDriverValues) {
    install();
    const auto listed = run_tool("vqrspool", {"--root", test_root().string(), "printers"});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, "VQR Inkjet 1\nVQR Inkjet 2\n");

    const auto query = run_tool("vqrreg", {"--root", test_root().string(), "query",
                                           std::string("HKLM\\") + kDriverKey});
    EXPECT_EQ(query.exit_code, 0) << query.err;
    for (const char* line : {"ModelID    REG_SZ    VQR-IJ100", "TWAPI32    REG_SZ    TWAPI.DLL",
                             "TWAPI_VERSION    REG_DWORD    0x4", "LocalMonitoringTimer    REG_SZ    10"})
        EXPECT_TRUE(contains(query.out, line)) << line << "\n" << query.out;
}

TEST(VqrsimInstall, RegistersTheDriverAndItsPrinters) {
    install();
    std::vector<spool::DriverInfo> drivers;
    ASSERT_EQ(spool::spooler()->enum_printer_drivers(3, drivers), spool::ERROR_SUCCESS);
    // Exactly one driver and two printers must exist after one install with no --printer
    // arguments.
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].name, kDriver);
    // Only the directory of driverPath is fixed; the driver's file name is left free.
    EXPECT_EQ(fs::path(drivers[0].driverPath).parent_path(), driver_dir());
    EXPECT_EQ(drivers[0].dataFile, (driver_dir() / "VQRIJ.INI").string());

    const auto list = printers();
    ASSERT_EQ(list.size(), 2u);
    // Compared by position, so the spooler must list the printers in this order.
    const std::pair<const char*, const char*> expected[] = {{"VQR Inkjet 1", "USB001"},
                                                            {"VQR Inkjet 2", "IP_192.168.0.20"}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].printerName, expected[i].first);
        EXPECT_EQ(list[i].portName, expected[i].second);
        EXPECT_EQ(list[i].driverName, kDriver);
        EXPECT_TRUE(list[i].attributes & spool::PRINTER_ATTRIBUTE_LOCAL);
    }
}

TEST(VqrsimInstall, WritesTheDriverValuesFromTheInstallDataFile) {
    install();
    const std::string drv = kDriverKey;
    const std::string inst = install_dir().string();
    const std::string drvDir = driver_dir().string();
    struct Case {
        std::string path, name;
        std::uint32_t type;
        std::string text;
    };
    // Paths are expected as the directory plus "/" plus the file name. SAgentControlDll shows
    // DRIVERDIR expanded to the driver directory.
    const Case cases[] = {
        {drv, "InstallPath", reg::REG_SZ, inst},
        {drv, "Profile", reg::REG_SZ, inst + "/VQR3.INI"},
        {drv, "K_SICN", reg::REG_SZ, inst + "/vqrtask"},
        {drv, "K_SRUN", reg::REG_SZ, inst + "/VQRVIEW1.EXE"},
        {drv, "ModelID", reg::REG_SZ, "VQR-IJ100"},
        // The line for the old platform is filtered out; the NT line is kept.
        {drv, "TWAPI32", reg::REG_SZ, "TWAPI.DLL"},
        {drv, "TWAPI_VERSION", reg::REG_DWORD, "4"},
        {drv, "SAgentType", reg::REG_DWORD, "1"},
        // DRIVERDIR followed by a quoted tail.
        {drv, "SAgentControlDll", reg::REG_SZ, drvDir + "/VQRSAGNT.DLL"},
        {drv, "MapFileName", reg::REG_SZ, "VqrV5MapFile_VQRIJ"},
        {drv, "NetworkMonitoringTimer", reg::REG_SZ, "30"},
        {drv + "\\Menu", "920", reg::REG_SZ, inst + "/VQRUTIL.DLL /U 1"},
        {drv + "\\InkOrder", "InkTankType", reg::REG_SZ, "VQR-T100"},
        {"Software\\KALMO\\VQR Inkjet Series IO_URL", "EnablePopup", reg::REG_DWORD, "1"},
        {"Software\\KALMO\\VQR3\\Profile", "VQR-IJ200", reg::REG_SZ, inst + "/VQR3.INI"},
        {"Software\\KALMO\\VQR3\\VQRCommon", "ERR_OTHERS", reg::REG_DWORD, "0"},
    };
    // Each case reads its key afresh. ASSERT_NE stops at the first missing value, because
    // it->second would be invalid.
    for (const auto& c : cases) {
        const auto values = values_of(c.path);
        const auto it = values.find(c.name);
        ASSERT_NE(it, values.end()) << c.path << " " << c.name;
        EXPECT_EQ(it->second.type, c.type) << c.name;
        EXPECT_EQ(it->second.text, c.text) << c.name;
    }
}

TEST(VqrsimInstall, InstallDataFileAnswersWhatTheRegistryHolds) {
    install();
    // The data file is found through printer "VQR Inkjet 2" and then read as "VQR Inkjet 1". Both
    // printers use the one driver, so both lead to the same VQRINST.DAT.
    const auto dataFile = FindInstallDataFile(DatSource::Printer("VQR Inkjet 2"));
    ASSERT_TRUE(dataFile);
    EXPECT_EQ(*dataFile, driver_dir() / "VQRINST.DAT");
    DatReader reader;
    std::size_t compared = 0;
    for (const std::string& path : {std::string(kDriverKey), std::string(kDriverKey) + "\\Menu",
                                   std::string("Software\\KALMO\\VQR Inkjet Series IO_URL")}) {
        for (const auto& [name, v] : values_of(path)) {
            const auto source = DatSource::Printer("VQR Inkjet 1");
            // DWORDs are compared as decimal text, matching the form values_of gives them.
            if (v.type == reg::REG_DWORD)
                EXPECT_EQ(std::to_string(reader.GetPrivateRegDword(source, path, name)), v.text) << name;
            else
                EXPECT_EQ(reader.GetPrivateRegString(source, path, name), v.text) << name;
            ++compared;
        }
    }
    // Guards against a vacuous pass: if the keys were empty or missing, the loop would compare
    // nothing.
    EXPECT_GE(compared, 25u);
}

// Checks two INI files: VQR3.INI in the install directory and VQRIJ.INI in the driver directory.
// The "vqr-ij200" row, in lower case, expects section lookup to ignore case.
TEST(VqrsimInstall, ProfileAndDriverDataFileHoldTheModelAndLanguageSettings) {
    install();
    const fs::path profile = install_dir() / "VQR3.INI";
    const fs::path data = driver_dir() / "VQRIJ.INI";
    const char* const kInfo = "User Mode Printer Driver Information";
    struct Case {
        fs::path file;
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {data, kInfo, "SADatI", "VQRINST.DAT"},
        {data, kInfo, "LMWModuleI", "VQRLMW.DLL"},
        {data, kInfo, "ADDINMOD", "VQRADDIN.DLL"},
        {data, kInfo, "VQR3UIRESModuleI", "VQRRES_EN.DLL"},
        {data, kInfo, "VQR3UIRESModuleI_07", "VQRRES_DE.DLL"},
        {data, kInfo, "VQR3UIRESModuleI_0D", "VQRRES_HE.DLL"},
        {data, kInfo, "ModelNameI", "VQR-IJ100"},
        {data, kDriver, "DeviceName", "VQR-IJ100"},
        {profile, "VQR-IJ100", "PrnDll", "libvqrmon.so"},
        {profile, "VQR-IJ100", "UTILITY", "VQRUTIL.DLL"},
        {profile, "VQR-IJ100", "INKCOLORNUM", "4"},
        {profile, "vqr-ij200", "INKCOLORNUM", "6"},
        {profile, "VQR-IJ200", "KLWVER", "1.10"},
        {profile, "Language", "English", "9,1"},
        {profile, "Language", "German", "7,1"},
        {profile, "English", "ResDll", "VQRRES_EN.DLL"},
        {profile, "German", "ResDll", "VQRRES_DE.DLL"},
        {profile, "Language", "Hebrew", "13,1"},
        {profile, "Hebrew", "ResDll", "VQRRES_HE.DLL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::profile::read_string(c.file, c.section, c.key), c.value) << c.section << " " << c.key;

    // Each model's ITEMNUM counts its ITEM lines.
    for (const char* model : {"VQR-IJ100", "VQR-IJ200"}) {
        const auto keys = platform::profile::read_key_names(profile, model);
        // Counts keys of exactly seven characters, "ITEM" plus three digits. ITEM001 counts;
        // ITEMNUM is also seven characters but fails the digit check, and ITEM1 fails the length
        // check.
        const auto items = std::count_if(keys.begin(), keys.end(), [](const std::string& k) {
            return k.size() == 7 && k.rfind("ITEM", 0) == 0 && std::all_of(k.begin() + 4, k.end(), ::isdigit);
        });
        // read_int defaults to 0, so a model with no ITEMNUM key passes only if it has no ITEM
        // keys either.
        EXPECT_EQ(platform::profile::read_int(profile, model, "ITEMNUM", 0), items) << model;
    }
}

// Each module is installed under its configured name. It must be byte for byte the built library
// and must stay executable by its owner.
TEST(VqrsimInstall, CopiesBuiltModulesUnderTheirConfiguredNames) {
    install();
    const std::pair<fs::path, fs::path> copies[] = {
        {lib_dir() / "libvqrsim_lmw.so", install_dir() / "VQRLMW.DLL"},
        {lib_dir() / "libvqrsim_addin.so", driver_dir() / "VQRADDIN.DLL"},
    };
    for (const auto& [built, installed] : copies) {
        EXPECT_EQ(platform::read_file(installed), platform::read_file(built)) << installed;
        EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::none) << installed;
    }
}

// Quotes and commas in the root are quoted in the install data file and come back whole.
TEST(VqrsimInstall, RootWithQuotesAndCommasSurvivesTheInstallDataFile) {
    // The root holds a space, double quotes and a comma, all of which must survive being written
    // into the install data file and read back.
    const std::string root = (test_root() / "a \"b\", c").string();
    const auto r = run_tool("vqrsim", {"--root", root, "install"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto query = run_tool("vqrreg", {"--root", root, "query", std::string("HKLM\\") + kDriverKey});
    // The trailing newline makes the match end at the value, so stray quote characters after the
    // path would fail it.
    EXPECT_TRUE(contains(query.out, "InstallPath    REG_SZ    " + root + "/opt/vqr3\n")) << query.out;
    const std::string agent = root + "/drivers/VQR Inkjet Series/VQRSAGNT.DLL";
    EXPECT_TRUE(contains(query.out, "SAgentControlDll    REG_SZ    " + agent + "\n")) << query.out;
}

// Install must be idempotent. The snapshot includes every file's bytes, so even a line appended
// twice to an INI file would fail the test.
TEST(VqrsimInstall, RunningTwiceGivesTheSameState) {
    install();
    const std::string first = snapshot();
    install();
    EXPECT_EQ(snapshot(), first);
}

// The second run moves Lab from USB009 to USB010 instead of adding a second Lab, keeps Old from
// the first run and adds Back Office. The map sorts by name, so spooler order does not matter
// here.
TEST(VqrsimInstall, GivenPrintersReplaceOnesOnAnotherPort) {
    install({"--printer", "Lab:USB009", "--printer", "Old:LPT1:"});
    install({"--printer", "Lab:USB010", "--printer", "Back Office:IP_10.0.0.7"});
    std::map<std::string, std::string> ports;
    for (const auto& p : printers()) ports[p.printerName] = p.portName;
    const std::map<std::string, std::string> expected = {
        {"Back Office", "IP_10.0.0.7"}, {"Lab", "USB010"}, {"Old", "LPT1:"}};  // split at the first ':'
    EXPECT_EQ(ports, expected);
}

// Each bad command line must exit with 2, name the problem on stderr and print nothing on stdout.
// Only a fragment of the message is matched.
TEST(VqrsimInstall, RefusesBadInputWithoutChangingAnything) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* err;
    };
    const std::string root = test_root().string();
    const Case cases[] = {
        {{"--root", root, "install", "--printer", "NoPort"}, 2, "--printer needs NAME:PORT"},
        {{"--root", root, "install", "--printer", ":USB001"}, 2, "--printer needs NAME:PORT"},
        {{"--root", root, "install", "--printer", "Ink:"}, 2, "--printer needs NAME:PORT"},
        {{"--root", root, "install", "--printer"}, 2, "--printer needs NAME:PORT"},
        {{"--root", root, "install", "--printer", "A,B:USB001"}, 2, "bad printer name \"A,B\""},
        {{"--root", root, "install", "--printer", "Ok:USB\n001"}, 2, "bad port name"},
        {{"--root", root, "install", "extra"}, 2, "unexpected argument \"extra\""},
        {{"--root", root + "/a;b", "install"}, 2, "holds a ';'"},
        {{"--root", root, "uninstall"}, 2, "unknown command \"uninstall\""},
        {{"--root"}, 2, "--root needs a directory"},
        {{}, 2, "usage: vqrsim"},
    };
    for (const auto& c : cases) {
        const auto r = run_tool("vqrsim", c.args);
        EXPECT_EQ(r.exit_code, c.exit) << r.err;
        EXPECT_TRUE(contains(r.err, c.err)) << c.err << "\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
    // No install runs in this test, so a drivers directory under either root would mean a refused
    // command still wrote something.
    EXPECT_FALSE(fs::exists(test_root() / "drivers"));
    EXPECT_FALSE(fs::exists(test_root() / "a;b" / "drivers"));
}

// Help goes to stdout with exit code 0, for the whole tool and for the install command alike.
TEST(VqrsimInstall, HelpDescribesTheCommands) {
    const auto top = run_tool("vqrsim", {"--help"});
    EXPECT_EQ(top.exit_code, 0);
    EXPECT_TRUE(contains(top.out, "install"));
    const auto install = run_tool("vqrsim", {"install", "--help"});
    EXPECT_EQ(install.exit_code, 0);
    EXPECT_TRUE(contains(install.out, "--printer NAME:PORT"));
}

}  // namespace
}  // namespace vqr::test
