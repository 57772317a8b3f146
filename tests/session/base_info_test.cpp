/*
 * Tests CBaseInfo::SetPrinterInformation on a monitor fixture. It answers 1 when the whole record
 * is built, 0 when the resource module or data file cannot be found though the other fields are
 * filled, and -1 when the printer, driver, port or model name is empty. The created output is 1
 * when the per-user target key was made, 0 when it already existed, and is left unchanged when the
 * key was never reached.
 */
#include "session/base_info.h"

#include "foundation/config/target_keys.h"
#include "link/tw_api.h"
#include "tests/monitor_api/monitor_fixture.h"

namespace vqr {
namespace {

class BaseInfo : public test::MonitorFixture {
protected:
    // Driver, port and model are the fixture's own. An empty data file or resource name leaves
    // SetPrinterInformation to find one itself.
    int Set(const char* printer, const char* dataFile = "", const char* resource = "", int* created = nullptr) {
        return info_.SetPrinterInformation(printer, test::kDriver, test::kPort, test::kModel, dataFile, resource,
                                           created);
    }
    // With the default empty name this yields the install directory itself, as GetInstallPath
    // reports it.
    std::string Install(const char* name = "") const { return (fixture_.install_dir() / name).string(); }

    CBaseInfo info_;
};

TEST_F(BaseInfo, CompleteRecord) {
    int created = -1;
    ASSERT_EQ(Set(test::kPrinter, "", "", &created), 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(info_.IsEnablePrnInfo(), 1);
    EXPECT_EQ(info_.GetPrinterName(), test::kPrinter);
    EXPECT_EQ(info_.GetDriverName(), test::kDriver);
    EXPECT_EQ(info_.GetPortName(), test::kPort);
    EXPECT_EQ(info_.GetModelID(), test::kModel);
    EXPECT_EQ(info_.GetDataFileName(), fixture_.profile_file().string());
    EXPECT_EQ(info_.GetResourceModule(), Install("VQRRESEN.DLL"));
    EXPECT_EQ(info_.GetBmpResourceModule(), Install("VQRBMP.DLL"));
    // The fallback "none" makes a missing target key fail this check instead of matching an empty
    // string.
    EXPECT_EQ(info_.GetCurrentUserKey(), FindTargetKey(test::kPrinter, TARGET_KLL).value_or("none"));
    EXPECT_EQ(info_.GetInstallPath(), Install());
    EXPECT_EQ(info_.GetDriverKey(), "Software\\KALMO\\VQR3\\Driver\\VQR Test Driver");
    EXPECT_EQ(info_.GetUtilityModule(), Install("VQRUTIL.DLL"));
    // The new key got its defaults from the loaded library.
    EXPECT_EQ(Key(info_.GetCurrentUserKey()).readDwordOrMinusOne("TrayIconEnable"), 1u);

    ASSERT_EQ(Set(test::kPrinter, "", "", &created), 1);
    // The key made by the first call is found now, so created turns to 0.
    EXPECT_EQ(created, 0);
}

TEST_F(BaseInfo, ArgumentsWinOverTheProfile) {
    const std::string profile = (test::test_root() / "other.ini").string();
    test::touch_file(profile, "[VQR-T100]\nUTILITY=OTHERUTIL.DLL\n");
    // The given profile and resource path are kept as passed. The utility module is still read
    // from that profile's model section and resolved in the install directory.
    ASSERT_EQ(Set(test::kPrinter, profile.c_str(), "/res/own.dll"), 1);
    EXPECT_EQ(info_.GetDataFileName(), profile);
    EXPECT_EQ(info_.GetResourceModule(), "/res/own.dll");
    EXPECT_EQ(info_.GetUtilityModule(), Install("OTHERUTIL.DLL"));
}

TEST_F(BaseInfo, NoResourceModuleGivesZero) {
    // Both resource candidates are removed, so no language can supply one.
    for (const char* name : {"VQRRESEN.DLL", "VQRRESDE.DLL"}) std::filesystem::remove(fixture_.install_dir() / name);
    ASSERT_EQ(Set(test::kPrinter), 0);
    EXPECT_EQ(info_.GetResourceModule(), "");
    EXPECT_EQ(info_.GetDataFileName(), fixture_.profile_file().string());
    EXPECT_NE(info_.GetCurrentUserKey(), "");
    EXPECT_EQ(info_.GetInstallPath(), Install());
}

TEST_F(BaseInfo, NoDataFileGivesZeroAndKeepsTheRest) {
    ASSERT_EQ(Set(test::kPrinter), 1);
    // The install data is rewritten with only the driver key path and ModelID, so the second
    // printer gets no data file.
    fixture_.write_install_data("[Install]\nREGPATH=DRV,\"HKEY_LOCAL_MACHINE\\Software\\KALMO\\VQR3\\Driver\\"
                                "VQR Test Driver\"\nREGENTER=DRV,\"ModelID\",\"VQR-T100\"\n");
    int created = -1;
    ASSERT_EQ(Set("VQR Test 2", "", "", &created), 0);
    EXPECT_EQ(created, -1);  // the target key was not looked at
    EXPECT_EQ(info_.GetPrinterName(), "VQR Test 2");
    EXPECT_EQ(CTwApiBase::Instance().GetIdentityPrinter(), "VQR Test 2") << "the link library follows this printer";
    EXPECT_EQ(info_.GetDataFileName(), "");
    EXPECT_EQ(info_.GetResourceModule(), Install("VQRRESEN.DLL"));
    EXPECT_EQ(info_.GetInstallPath(), Install());
}

TEST_F(BaseInfo, MissingNamesGiveMinusOne) {
    ASSERT_EQ(Set(test::kPrinter), 1);
    struct Case {
        const char* printer;
        const char* driver;
        const char* port;
        const char* model;
    } const cases[] = {
        {"", test::kDriver, test::kPort, test::kModel},
        {test::kPrinter, "", test::kPort, test::kModel},
        {test::kPrinter, test::kDriver, "", test::kModel},
        {test::kPrinter, test::kDriver, test::kPort, ""},
    };
    for (const Case& c : cases) {
        // Each case leaves exactly one of the four names empty.
        EXPECT_EQ(info_.SetPrinterInformation(c.printer, c.driver, c.port, c.model, "", "", nullptr), -1);
        EXPECT_EQ(info_.IsEnablePrnInfo(), -1);
        EXPECT_EQ(info_.GetPrinterName(), test::kPrinter);  // the record keeps what it had
        EXPECT_EQ(info_.GetDataFileName(), fixture_.profile_file().string());
    }
}

}  // namespace
}  // namespace vqr
