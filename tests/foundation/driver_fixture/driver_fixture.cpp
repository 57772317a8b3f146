/*
 * Builds a small printer-driver installation under the test root and registers it with the
 * spooler, for tests that read the driver's files or look up its printer. The constructor fills
 * both directories and then calls lay_down. lay_down creates the directories and writes the driver
 * data file, the install data and the profile. It also copies the built add-in, touches the
 * resource modules, and registers the driver and printer kPrinter on kPort. Tests can then
 * overwrite the install data or profile, set other data keys, add printers, or copy in the monitor
 * library.
 */
#include "tests/foundation/driver_fixture/driver_fixture.h"

#include <gtest/gtest.h>

#include "platform/core/file.h"
#include "platform/profile/profile.h"
#include "platform/spooler/spooler.h"
#include "tests/support/test_env.h"

namespace vqr::test {

namespace {

// Section of data_file() that set_driver_data writes into.
constexpr const char* kDriverInfoSection = "User Mode Printer Driver Information";

}  // namespace

// ASSERT_TRUE returns only from this function on failure, so the caller's test keeps running but
// is marked failed; the path is printed with the failure.
void touch_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(platform::write_file(path, text)) << path;
}

// Both paths are members built in the initializer list, so lay_down can use them; kDriver becomes
// a folder name under "drivers".
DriverFixture::DriverFixture()
    : driverDir_(test_root() / "drivers" / kDriver), installDir_(test_root() / "opt" / "vqr3") {
    lay_down();
}

void DriverFixture::lay_down() const {
    std::filesystem::create_directories(driverDir_);
    std::filesystem::create_directories(installDir_);
    // The spooler entry below names this file as both driverPath and configFile; its content is
    // just the default "x".
    touch_file(driverDir_ / "VQRUI.DLL");
    // Points the data file's SADatI key at VQRINST.DAT, the same file name install_data_file()
    // uses in driverDir_.
    set_driver_data("SADatI", "VQRINST.DAT");
    copy_built_module("vqr_test_addin.so", driverDir_ / "VQRADDIN.DLL");
    write_install_data(default_install_data());
    write_profile(default_profile());
    // These names match the default profile's ResDll and BmpDll entries.
    for (const char* name : {"VQRRESEN.DLL", "VQRRESDE.DLL", "VQRBMP.DLL"}) touch_file(installDir_ / name);

    const auto spooler = platform::spool::spooler();
    // A failed ASSERT here leaves lay_down early, so neither the driver nor the printer is
    // registered.
    ASSERT_NE(spooler, nullptr);
    platform::spool::DriverInfo driver;
    driver.name = kDriver;
    driver.driverPath = (driverDir_ / "VQRUI.DLL").string();
    // A bare file name, the same one data_file() places inside driverDir_.
    driver.dataFile = "VQRDATA.INI";
    driver.configFile = driver.driverPath;
    ASSERT_EQ(spooler->add_printer_driver(driver), platform::spool::ERROR_SUCCESS);
    add_printer(kPrinter, kPort);
}

// Splices the install directory into three entries; with installDir_ ".../opt/vqr3", "Profile"
// becomes ".../opt/vqr3/VQRPROF.INI", the same file as profile_file().
std::string DriverFixture::default_install_data() const {
    const std::string install = installDir_.string();
    return "; install data of the test driver\n"
           "[Version]\n"
           "Signature=\"$Windows NT$\"\n"
           "\n"
           "[Install]\n"
           "REGPATH=DRV,\"HKEY_LOCAL_MACHINE\\Software\\KALMO\\VQR3\\Driver\\VQR Test Driver\"\n"
           "REGPATH=PRF,\"HKEY_LOCAL_MACHINE\\Software\\KALMO\\VQR3\\Profile\"\n"
           "REGENTER=DRV,\"InstallPath\",\"" + install + "\"\n"
           "REGENTER=DRV,\"Profile\",\"" + install + "/VQRPROF.INI\"\n"
           "REGENTER=DRV,\"ModelID\",\"VQR-T100\"\n"
           "REGENTER=DRV,\"TWAPI_VERSION\",0x10\n"
           "REGENTER=PRF,\"VQR-T100\",\"" + install + "/VQRPROF.INI\"\n"
           "\n"
           "[Strings]\n"
           "Vendor=\"Test\"\n";
}

// Static because it names no directory; the English and German ResDll values are files lay_down
// touches.
std::string DriverFixture::default_profile() {
    return "[VQR-T100]\n"
           "PrnDll=libvqrmon.so\n"
           "BmpDll=VQRBMP.DLL\n"
           "UTILITY=VQRUTIL.DLL\n"
           "TrayIconEnable=1\n"
           "TrayIconSelected=1\n"
           "SoundNotifyEnable=1\n"
           "ITEMNUM=3\n"
           "ITEM001=1\n"
           "ITEM002=0\n"
           "ITEM010=1\n"
           "\n"
           "[Language]\n"
           "English=9,1\n"
           "German=7,1\n"
           "\n"
           "[English]\n"
           "ResDll=VQRRESEN.DLL\n"
           "Greeting=Hello\n"
           "Count=42\n"
           "\n"
           "[German]\n"
           "ResDll=VQRRESDE.DLL\n"
           "Greeting=Hallo\n"
           "Count=7\n";
}

void DriverFixture::write_install_data(std::string_view text) const { touch_file(install_data_file(), text); }

void DriverFixture::write_profile(std::string_view text) const { touch_file(profile_file(), text); }

void DriverFixture::set_driver_data(std::string_view key, std::string_view value) const {
    ASSERT_TRUE(platform::profile::write_string(data_file(), kDriverInfoSection, key, value));
}

void DriverFixture::add_printer(std::string_view name, std::string_view port) const {
    platform::spool::PrinterInfo printer;
    printer.printerName = name;
    printer.driverName = kDriver;
    printer.portName = port;
    ASSERT_EQ(platform::spool::spooler()->add_printer(printer), platform::spool::ERROR_SUCCESS) << name;
}

// overwrite_existing lets a second copy to the same target replace the first; other copy failures
// throw from std::filesystem.
void DriverFixture::copy_built_module(std::string_view builtName, const std::filesystem::path& target) {
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(lib_dir() / builtName, target, std::filesystem::copy_options::overwrite_existing);
}

// Copies to the name the default profile gives as PrnDll.
void DriverFixture::install_monitor_library() const { copy_built_module("libvqrmon.so", installDir_ / "libvqrmon.so"); }

}  // namespace vqr::test
