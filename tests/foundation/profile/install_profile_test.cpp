/*
 * Tests the install-profile lookups against a driver fixture whose install data file each test can
 * rewrite. SetDriverValues writes a fresh install data file of REGPATH and REGENTER lines. Each
 * check then calls a Get* function and compares its 1 or 0 answer and the path it wrote. Because
 * path_ starts at "stale" and is reset before calls, a failed lookup is seen to empty the path
 * rather than leave old text in place. The cases cover install paths, overlong paths, module and
 * profile fallbacks, module files beside the install directory, driver values and add-in modules.
 */
#include "foundation/profile/install_profile.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/foundation/driver_fixture/driver_fixture.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Holds one DriverFixture per test plus path_, the output string that every lookup writes into.
class InstallProfile : public ::testing::Test {
protected:
    // Replaces the driver's values: each data field as it stands in the install data file.
    void SetDriverValues(const Values& values) const {
        // The two REGPATH lines give the DRV and PRF aliases that each REGENTER line names before
        // its first comma, so "DRV,\"InstallPath\"" lands under the driver key.
        std::string text = "[Install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\Software\\KALMO\\VQR3\\Driver\\VQR Test Driver\"\n"
                           "REGPATH=PRF,\"HKEY_LOCAL_MACHINE\\Software\\KALMO\\VQR3\\Profile\"\n";
        // Each pair becomes one REGENTER line, e.g. {"DRV,\"InstallPath\"", "\"/x\""} gives
        // REGENTER=DRV,"InstallPath","/x". The file is written whole, so values set by an earlier
        // call do not carry over.
        for (const auto& [name, data] : values) text += "REGENTER=" + name + "," + data + "\n";
        fixture_.write_install_data(text);
    }
    // Wraps text in double quotes; the unquoted "7" case uses this to tell a string value from a
    // number.
    static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
    std::string Install() const { return fixture_.install_dir().string(); }

    test::DriverFixture fixture_;
    std::string path_ = "stale";
};

// A directory path gains exactly one trailing separator whether or not it had one. A missing
// directory, the bare root and a numeric value each answer 0 with an empty path.
TEST_F(InstallProfile, InstallPathEndsInOneSeparator) {
    struct Case {
        std::string value;
        int result;
        std::string path;
    } const cases[] = {
        {Quoted(Install()), 1, Install() + "/"},
        {Quoted(Install() + "/"), 1, Install() + "/"},
        {Quoted(Install() + "/missing"), 0, ""},
        {Quoted("/"), 0, ""},
        {"7", 0, ""},  // a number is not a path
    };
    for (const Case& c : cases) {
        SetDriverValues({{"DRV,\"InstallPath\"", c.value}});
        // Reset per case so that a lookup that forgets to clear the path on failure is caught.
        path_ = "stale";
        EXPECT_EQ(GetInstallPath(test::kDriver, test::kModel, test::kPrinter, path_), c.result) << c.value;
        EXPECT_EQ(path_, c.path) << c.value;
    }
}

// The loop appends 26-character segments until the path passes 270 characters, and the directories
// are created. The install path therefore exists on disk, and only its length can make the lookup
// fail.
TEST_F(InstallProfile, PathsLongerThanTheBufferFail) {
    std::filesystem::path deep = fixture_.install_dir();
    while (deep.string().size() < 270) deep /= "abcdefghijklmnopqrstuvwxyz";
    std::filesystem::create_directories(deep);
    SetDriverValues({{"DRV,\"InstallPath\"", Quoted(deep.string())}});
    EXPECT_EQ(GetInstallPath(test::kDriver, test::kModel, test::kPrinter, path_), 0);
    EXPECT_EQ(path_, "");
}

// An existing full K_SRUN path wins. A missing file, an absent value or a bare file name falls
// back to the default name in the install directory. When the default file is gone too, the answer
// is 0.
TEST_F(InstallProfile, ModulePathFallsBackToTheInstallDirectory) {
    test::touch_file(fixture_.install_dir() / "VQRVIEW1.EXE");
    test::touch_file(fixture_.install_dir() / "RUNNER.EXE");
    struct Case {
        std::string value;  // "K_SRUN", empty for none
        bool defaultExists;
        int result;
        std::string path;
    } const cases[] = {
        {Install() + "/RUNNER.EXE", true, 1, Install() + "/RUNNER.EXE"},
        {Install() + "/MISSING.EXE", true, 1, Install() + "/VQRVIEW1.EXE"},
        {"", true, 1, Install() + "/VQRVIEW1.EXE"},
        {"RUNNER.EXE", true, 1, Install() + "/VQRVIEW1.EXE"},  // only a full path is taken
        {Install() + "/MISSING.EXE", false, 0, ""},
    };
    for (const Case& c : cases) {
        Values values = {{"DRV,\"InstallPath\"", Quoted(Install())}};
        if (!c.value.empty()) values.push_back({"DRV,\"K_SRUN\"", Quoted(c.value)});
        SetDriverValues(values);
        // The removal is never undone, so this case must stay last in the table.
        if (!c.defaultExists) std::filesystem::remove(fixture_.install_dir() / "VQRVIEW1.EXE");
        EXPECT_EQ(GetModulePath(test::kDriver, test::kModel, test::kPrinter, "K_SRUN", "VQRVIEW1.EXE", path_), c.result)
            << c.value;
        EXPECT_EQ(path_, c.path) << c.value;
    }
    // With an empty default only the value itself can answer.
    EXPECT_EQ(GetModulePath(test::kDriver, test::kModel, test::kPrinter, "Profile", "", path_), 0);
}

// The fixture's own data names the profile file through "Profile", which is answered first.
TEST_F(InstallProfile, ProfilePathFromValueElseFromTheProfileKey) {
    const std::string profile = fixture_.profile_file().string();
    EXPECT_EQ(GetProfilePath(test::kDriver, test::kModel, test::kPrinter, path_), 1);
    EXPECT_EQ(path_, profile);
    // Without "Profile" the model's entry under the profile key answers, existing or not.
    SetDriverValues({{"DRV,\"InstallPath\"", Quoted(Install())}, {"PRF,\"VQR-T100\"", Quoted("/nowhere/P.INI")}});
    // The rewritten data has no "Profile", so the PRF entry "VQR-T100" answers even though
    // /nowhere/P.INI does not exist. An empty printer name is accepted here.
    EXPECT_EQ(GetProfilePath(test::kDriver, test::kModel, "", path_), 1);
    EXPECT_EQ(path_, "/nowhere/P.INI");
    // No PRF entry exists for "OTHER-MODEL", so the lookup fails and clears the path.
    EXPECT_EQ(GetProfilePath(test::kDriver, "OTHER-MODEL", test::kPrinter, path_), 0);
    EXPECT_EQ(path_, "");
}

// With the fixture's data, each module file name is joined to the install directory.
TEST_F(InstallProfile, ModuleFilesFollowTheInstallDirectory) {
    EXPECT_EQ(GetPrnDllPath(test::kDriver, test::kModel, test::kPrinter, path_), 1);
    EXPECT_EQ(path_, Install() + "/libvqrmon.so");
    EXPECT_EQ(GetBmpDllPath(test::kDriver, test::kModel, "", path_), 1);
    EXPECT_EQ(path_, Install() + "/VQRBMP.DLL");
    EXPECT_EQ(GetServiceProgramPath(test::kDriver, test::kModel, test::kPrinter, path_), 1);
    EXPECT_EQ(path_, Install() + "/VQRSVC1.EXE");

    // Without an install directory the current folder stands in; a name with a folder part is refused.
    const std::string profile = fixture_.profile_file().string();
    // InstallPath is left out so the directory becomes ".", and VQRSRV_NAME replaces the service
    // program's file name.
    SetDriverValues({{"DRV,\"Profile\"", Quoted(profile)}, {"DRV,\"VQRSRV_NAME\"", Quoted("SVC.EXE")}});
    EXPECT_EQ(GetPrnDllPath(test::kDriver, test::kModel, test::kPrinter, path_), 1);
    EXPECT_EQ(path_, "./libvqrmon.so");
    EXPECT_EQ(GetServiceProgramPath(test::kDriver, test::kModel, test::kPrinter, path_), 1);
    EXPECT_EQ(path_, "./SVC.EXE");
    // The model section now holds only a PrnDll with a parent-folder part, which is refused; it
    // has no BmpDll, so that lookup fails as well.
    fixture_.write_profile("[VQR-T100]\nPrnDll=../lib/libvqrmon.so\n");
    EXPECT_EQ(GetPrnDllPath(test::kDriver, test::kModel, test::kPrinter, path_), 0);
    EXPECT_EQ(GetBmpDllPath(test::kDriver, test::kModel, test::kPrinter, path_), 0);  // no BmpDll
    EXPECT_EQ(path_, "");
}

// Values are found with or without a printer name; a missing numeric value answers 0xFFFFFFFF.
TEST_F(InstallProfile, DriverValuesByPrinterOrDriver) {
    EXPECT_EQ(GetDriverValue(test::kDriver, "", "ModelID"), "VQR-T100");
    EXPECT_EQ(GetDriverValue(test::kDriver, test::kPrinter, "ModelID"), "VQR-T100");
    EXPECT_EQ(GetDriverDword(test::kDriver, test::kPrinter, "TWAPI_VERSION"), 16u);
    EXPECT_EQ(GetDriverDword(test::kDriver, test::kPrinter, "Missing"), 0xFFFFFFFFu);
}

// ADDINMOD is absent in the first case, so the default VQRADDIN.DLL in the driver directory
// answers. set_driver_data persists between cases, so the nullptr case must come first.
TEST_F(InstallProfile, AddinModuleInTheDriverDirectory) {
    const std::string dir = fixture_.driver_dir().string();
    struct Case {
        const char* addinmod;  // nullptr: key missing
        int result;
        std::string path;
    } const cases[] = {
        {nullptr, 1, dir + "/VQRADDIN.DLL"},
        {"MYADDIN.SO", 1, dir + "/MYADDIN.SO"},
        {"../MYADDIN.SO", 0, ""},
    };
    for (const Case& c : cases) {
        if (c.addinmod != nullptr) fixture_.set_driver_data("ADDINMOD", c.addinmod);
        EXPECT_EQ(GetAddinModulePathOfPrinter(test::kPrinter, path_), c.result);
        EXPECT_EQ(path_, c.path);
        // The driver form matches the name ignoring case.
        EXPECT_EQ(GetAddinModulePathOfDriver("vqr test DRIVER", path_), c.result);
        EXPECT_EQ(path_, c.path);
    }
    // An unknown printer and a driver name with a folder part both answer 0.
    EXPECT_EQ(GetAddinModulePathOfPrinter("No Such Printer", path_), 0);
    EXPECT_EQ(GetAddinModulePathOfDriver("../VQR Test Driver", path_), 0);
}

}  // namespace
}  // namespace vqr
