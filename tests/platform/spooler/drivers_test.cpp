/*
 * Tests drivers. get_printer_driver and enum_printer_drivers report the bytes a level-2 or level-3
 * structure needs, and fail with ERROR_INSUFFICIENT_BUFFER below that. Any other level gives
 * ERROR_INVALID_LEVEL. Enumeration lists installed drivers by name. Adding and deleting refuse
 * duplicates, bad fields, unknown names and drivers a printer still uses.
 */
#include <gtest/gtest.h>

#include "tests/platform/spooler/spool_fixture.h"

namespace vqr::platform::spool::test {
namespace {

using SpoolDrivers = SpoolTest;

// Level 2: 24 fixed + "Vequor Ink Driver" 36 + "Windows NT x86" 30 + "C:\Drivers\VQUI.DLL" 40
// + "VQDATA.INI" 22 + "C:\Drivers\VQCFG.DLL" 42.
constexpr std::uint32_t kLevel2 = 24 + 36 + 30 + 40 + 22 + 42;
// Level 3 adds 16 fixed bytes, "C:\Drivers\VQ.HLP" 36, "VQRMON.DLL" 22 + "VQRTASK.EXE" 24 + 2,
// "VQ Language Monitor" 40 and "NT EMF 1.008" 26.
constexpr std::uint32_t kLevel3 = kLevel2 + 16 + 36 + 22 + 24 + 2 + 40 + 26;

// Compares each field with sample_driver(). The exceptions are version and environment, which are
// checked against the literals 3 and "Windows NT x86".
void expect_sample(const DriverInfo& d) {
    const DriverInfo want = sample_driver();
    EXPECT_EQ(d.version, 3u);
    EXPECT_EQ(d.name, want.name);
    EXPECT_EQ(d.environment, "Windows NT x86");
    EXPECT_EQ(d.driverPath, want.driverPath);
    EXPECT_EQ(d.dataFile, want.dataFile);
    EXPECT_EQ(d.configFile, want.configFile);
    EXPECT_EQ(d.helpFile, want.helpFile);
    EXPECT_EQ(d.dependentFiles, want.dependentFiles);
    EXPECT_EQ(d.monitorName, want.monitorName);
    EXPECT_EQ(d.defaultDataType, want.defaultDataType);
}

// Each string is counted as its characters plus a terminator, 2 bytes each. The 17-character
// "Vequor Ink Driver" takes 36 bytes. The dependent-file list adds 2 more for the terminator that
// ends it. That gives kLevel2 = 194 and kLevel3 = 360.
TEST_F(SpoolDrivers, ThePrintersDriverAnswersAtLevelsTwoAndThree) {
    const PrinterHandle h = open();
    const struct {
        std::uint32_t level;
        std::size_t buffer;
        long result;
        std::uint32_t needed;
    } cases[] = {
        {2, 0, ERROR_INSUFFICIENT_BUFFER, kLevel2},       {2, kLevel2 - 1, ERROR_INSUFFICIENT_BUFFER, kLevel2},
        {2, kLevel2, ERROR_SUCCESS, kLevel2},             {3, kLevel2, ERROR_INSUFFICIENT_BUFFER, kLevel3},
        {3, kLevel3, ERROR_SUCCESS, kLevel3},             {1, kAnySize, ERROR_INVALID_LEVEL, 0},
        {4, kAnySize, ERROR_INVALID_LEVEL, 0},
    };
    for (const auto& c : cases) {
        DriverInfo d;
        // needed starts at 1, so the invalid-level rows prove that needed is reset to 0.
        std::uint32_t needed = 1;
        EXPECT_EQ(h.get_printer_driver(c.level, d, &needed, c.buffer), c.result) << c.level << " " << c.buffer;
        EXPECT_EQ(needed, c.needed) << c.level << " " << c.buffer;
        if (c.result == ERROR_SUCCESS) expect_sample(d);
    }
}

TEST_F(SpoolDrivers, EnumerationListsInstalledDriversByName) {
    DriverInfo minimal;
    minimal.name = "Another Driver";
    minimal.environment = "Windows x64";
    ASSERT_EQ(spooler_->add_printer_driver(minimal), ERROR_SUCCESS);

    std::vector<DriverInfo> drivers;
    std::uint32_t needed = 0;
    // "Another Driver" at level 2: 24 + 30 + "Windows x64" 24; empty paths take nothing.
    constexpr std::uint32_t kMinimal = 24 + 30 + 24;
    // With a buffer of 0 at level 2, both drivers are counted: 194 + 78 = 272. No entries are
    // returned.
    EXPECT_EQ(spooler_->enum_printer_drivers(2, drivers, &needed, 0), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, kLevel2 + kMinimal);
    EXPECT_TRUE(drivers.empty());
    ASSERT_EQ(spooler_->enum_printer_drivers(3, drivers, &needed), ERROR_SUCCESS);
    // The minimal driver also gets the 16 level-3 fixed bytes, and its empty strings and empty
    // list add nothing: 360 + 78 + 16 = 454.
    EXPECT_EQ(needed, kLevel3 + kMinimal + 16);
    ASSERT_EQ(drivers.size(), 2u);
    EXPECT_EQ(drivers[0].name, "Another Driver");
    EXPECT_EQ(drivers[0].environment, "Windows x64");
    EXPECT_TRUE(drivers[0].dependentFiles.empty());
    expect_sample(drivers[1]);
    EXPECT_EQ(spooler_->enum_printer_drivers(1, drivers, &needed), ERROR_INVALID_LEVEL);
}

TEST_F(SpoolDrivers, AddAndDeleteKeepDriversConsistent) {
    DriverInfo empty_file = sample_driver("Broken");
    empty_file.dependentFiles = {"A.DLL", ""};
    DriverInfo no_environment = sample_driver("Broken");
    no_environment.environment.clear();
    const struct {
        DriverInfo driver;
        long expected;
    } adds[] = {
        {sample_driver("VEQUOR ink driver"), ERROR_PRINTER_DRIVER_ALREADY_INSTALLED},
        {sample_driver(""), ERROR_INVALID_PARAMETER},
        {sample_driver("Line\nBreak"), ERROR_INVALID_PARAMETER},
        {empty_file, ERROR_INVALID_PARAMETER},
        {no_environment, ERROR_INVALID_PARAMETER},
        {sample_driver("Spare"), ERROR_SUCCESS},
    };
    for (const auto& a : adds) EXPECT_EQ(spooler_->add_printer_driver(a.driver), a.expected) << a.driver.name;

    const struct {
        const char* name;
        long expected;
    } deletes[] = {
        {kDriver, ERROR_PRINTER_DRIVER_IN_USE},
        {"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
        {"SPARE", ERROR_SUCCESS},
        {"Spare", ERROR_UNKNOWN_PRINTER_DRIVER},
    };
    // kDriver stays in use while kPrinter exists. Lookup by name ignores case, so "SPARE" deletes
    // "Spare" and the next delete finds nothing.
    for (const auto& d : deletes) EXPECT_EQ(spooler_->delete_printer_driver(d.name), d.expected) << d.name;

    // Once its only printer is deleted, kDriver can be removed. That leaves no drivers at all.
    ASSERT_EQ(spooler_->delete_printer(kPrinter), ERROR_SUCCESS);
    EXPECT_EQ(spooler_->delete_printer_driver(kDriver), ERROR_SUCCESS);
    std::vector<DriverInfo> drivers;
    ASSERT_EQ(spooler_->enum_printer_drivers(2, drivers), ERROR_SUCCESS);
    EXPECT_TRUE(drivers.empty());
}

}  // namespace
}  // namespace vqr::platform::spool::test
