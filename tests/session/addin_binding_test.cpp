/*
 * Checks that the driver add-in binds at most once per process. While the module is missing,
 * SetPrinterInformation answers -1 after storing the printer name. A file that is not a module
 * fails to bind. Once ADDINMOD names a loadable module, its ordinal 1 entry answers 1, and later
 * binds return that same module.
 */
#include <gtest/gtest.h>

#include "session/base_info.h"
#include "session/driver_addin.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"

namespace vqr {
namespace {

TEST(AddinBinding, BindsOnceAndKeepsTheModule) {
    test::DriverFixture fixture;
    CBaseInfo info;
    const auto addin = fixture.driver_dir() / "VQRADDIN.DLL";
    // Renaming the add-in leaves the driver's default module name pointing at no file.
    std::filesystem::rename(addin, fixture.driver_dir() / "OTHER.DLL");
    EXPECT_EQ(info.SetPrinterInformation(test::kPrinter, test::kDriver, test::kPort, test::kModel, "", "", nullptr), -1);
    EXPECT_EQ(info.GetPrinterName(), test::kPrinter);  // stored before the binding
    EXPECT_EQ(GetDriverAddin(), nullptr);

    fixture.set_driver_data("ADDINMOD", "BROKEN.DLL");
    test::touch_file(fixture.driver_dir() / "BROKEN.DLL", "not a module");
    // A file that exists but is no loadable module makes the bind fail and leaves nothing bound.
    EXPECT_FALSE(BindDriverAddin(test::kDriver));

    fixture.set_driver_data("ADDINMOD", "OTHER.DLL");
    ASSERT_TRUE(BindDriverAddin("vqr test driver"));
    const platform::Module* module = GetDriverAddin();
    ASSERT_NE(module, nullptr);
    using Entry = int();
    ASSERT_NE(module->function_by_ordinal<Entry>(1), nullptr);
    EXPECT_EQ(module->function_by_ordinal<Entry>(1)(), 1);

    // Once bound, the module stays for the life of the process.
    std::filesystem::remove(fixture.driver_dir() / "OTHER.DLL");
    // The bind still succeeds with its file gone, because the module bound above is handed back.
    EXPECT_TRUE(BindDriverAddin(test::kDriver));
    EXPECT_EQ(GetDriverAddin(), module);
}

}  // namespace
}  // namespace vqr
