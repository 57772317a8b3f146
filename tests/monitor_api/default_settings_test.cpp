// Target keys made with their defaults by the status monitor library that "PrnDll" names.
#include "foundation/config/default_settings.h"

#include "foundation/config/target_keys.h"
#include "tests/monitor_api/monitor_fixture.h"

namespace vqr {
namespace {

using DefaultSettings = test::MonitorFixture;

TEST_F(DefaultSettings, EnsureMakesTheKeyOnceThroughTheLibrary) {
    std::string path;
    bool created = false;
    // The first call makes the key (created is true), and the status monitor library fills in
    // defaults such as TrayIconSelected and Notify\010.
    ASSERT_EQ(EnsureTargetKey(test::kPrinter, test::kPort, test::kModel, path, &created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(FindTargetKey(test::kPrinter, TARGET_KLL), path);
    EXPECT_EQ(Key(path).readDwordOrMinusOne("TrayIconSelected"), 1u);
    EXPECT_EQ(Key(path + "\\Notify").readDwordOrMinusOne("010"), 1u);

    std::string again;
    // A second call with this name and no port finds the key already made. It reports created as
    // false and returns the same path.
    ASSERT_EQ(EnsureTargetKey("vqr test 1", "", test::kModel, again, &created), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(again, path);
}

TEST_F(DefaultSettings, EnsurePurgesStaleEntriesFirst) {
    const std::string stale = "Software\\KALMO\\VQR3\\VQRData\\KLLTarget\\P0000000000000000";
    // A slot named "Deleted Printer" counts as stale and is purged before a free slot is chosen.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, stale, true).writeString("Name", "Deleted Printer"));
    std::string path;
    ASSERT_EQ(EnsureTargetKey(test::kPrinter, test::kPort, test::kModel, path, nullptr), 0);
    EXPECT_EQ(path, stale);  // the stale slot was freed and taken
    EXPECT_EQ(Key(path).readString("Name"), test::kPrinter);
}

TEST_F(DefaultSettings, EnsureReportsLibraryFailures) {
    struct Case {
        const char* prnDll;
        int result;
    } const cases[] = {
        {"MISSING.SO", ENSURE_TARGET_NO_LIBRARY},
        {"../lib/libvqrmon.so", ENSURE_TARGET_NO_LIBRARY},
        {"VQRADDIN.DLL", ENSURE_TARGET_NO_EXPORT},  // loads, but is not a status monitor library
    };
    // The add-in module loads as a library but lacks the status monitor export, giving
    // ENSURE_TARGET_NO_EXPORT.
    test::DriverFixture::copy_built_module("vqr_test_addin.so", fixture_.install_dir() / "VQRADDIN.DLL");
    int n = 0;
    for (const Case& c : cases) {
        // Each case rewrites PrnDll for model VQR-T100 before a new printer is keyed.
        fixture_.write_profile(std::string("[VQR-T100]\nPrnDll=") + c.prnDll + "\n");
        const std::string printer = "Printer " + std::to_string(n++);
        // n is bumped in between, so the first case pairs "Printer 0" with port "USB001". Each
        // case then makes its own new key.
        fixture_.add_printer(printer, "USB00" + std::to_string(n));
        std::string path;
        bool created = false;
        EXPECT_EQ(EnsureTargetKey(printer, "", test::kModel, path, &created), c.result) << c.prnDll;
        EXPECT_TRUE(created);  // the key itself is made before the library is asked
        EXPECT_EQ(FindTargetKey(printer, TARGET_KLL), path);
    }
}

TEST_F(DefaultSettings, EnsureKeysAPortWithoutPrinterInTheOtherList) {
    std::string path;
    bool created = false;
    // Without a printer there is no driver to name the library, so the key stays without defaults.
    EXPECT_EQ(EnsureTargetKey("", "USB009", test::kModel, path, &created), ENSURE_TARGET_NO_LIBRARY);
    EXPECT_TRUE(created);
    // A port-only key lands in the KLN list and is found by the lowercase port, while KLL has
    // none.
    EXPECT_EQ(FindTargetKey("usb009", TARGET_KLN), path);
    EXPECT_EQ(FindTargetKey("USB009", TARGET_KLL), std::nullopt);
    // With neither a printer nor a port, no key is made and the call fails with
    // ENSURE_TARGET_KEY_FAILED.
    EXPECT_EQ(EnsureTargetKey("", "", test::kModel, path, &created), ENSURE_TARGET_KEY_FAILED);
    EXPECT_FALSE(created);
}

TEST_F(DefaultSettings, CreateDefaultRegistryFillsTheEntry) {
    std::string path;
    ASSERT_TRUE(CreateDefaultRegistry(test::kPrinter, test::kDriver, test::kModel, test::kPort, &path));
    EXPECT_EQ(FindTargetKey(test::kPrinter, TARGET_KLL), path);
    EXPECT_EQ(Key(path).readDwordOrMinusOne("SoundNotifyEnable"), 1u);
    EXPECT_EQ(Key(path + "\\Notify").readDwordOrMinusOne("001"), 1u);
    // Again for the same printer: the same entry, reset.
    ASSERT_TRUE(Key(path).writeDword("Timer", 60));
    std::string again;
    ASSERT_TRUE(CreateDefaultRegistry(test::kPrinter, test::kDriver, test::kModel, test::kPort, &again));
    EXPECT_EQ(again, path);
    EXPECT_EQ(Key(path).readDwordOrMinusOne("Timer"), 10u);
}

TEST_F(DefaultSettings, CreateDefaultRegistryNeedsTheProfile) {
    // The install data is replaced by a registry path and a model entry only. Default creation
    // then fails after the entry has been made.
    fixture_.write_install_data("[Install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\Software\\KALMO\\VQR3\\Driver\\"
                                "VQR Test Driver\"\nREGENTER=DRV,\"ModelID\",\"VQR-T100\"\n");
    std::string path;
    EXPECT_FALSE(CreateDefaultRegistry(test::kPrinter, test::kDriver, test::kModel, test::kPort, &path));
    EXPECT_EQ(FindTargetKey(test::kPrinter, TARGET_KLL), path);  // the entry itself was made
}

}  // namespace
}  // namespace vqr
