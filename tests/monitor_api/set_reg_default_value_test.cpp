// PrSetRegDefaultValue called the way hosts call it: through the loaded libvqrmon.so.
#include <optional>

#include "foundation/config/target_keys.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "tests/monitor_api/monitor_fixture.h"
#include "monitor_api/vqrmon.h"

namespace vqr {
namespace {

// Loads libvqrmon.so from the fixture's install directory and resolves PrSetRegDefaultValue by
// name, so each call goes through the dynamic export exactly as a host's would; the tests then
// read back the registry keys the export wrote.
class PrSetRegDefault : public test::MonitorFixture {
protected:
    // MonitorFixture::SetUp runs first because fixture_ supplies the install directory; both
    // asserts end the test before anything could call through a missing library or a null export.
    void SetUp() override {
        MonitorFixture::SetUp();
        library_ = platform::Module::load((fixture_.install_dir() / "libvqrmon.so").string());
        ASSERT_TRUE(library_.has_value());
        export_ = library_->function<PrSetRegDefaultValueFn>("PrSetRegDefaultValue");
        ASSERT_NE(export_, nullptr);
    }
    // Each UTF-8 argument becomes UTF-16 in a local that lives until the export returns, so the
    // pointers handed over stay valid for the whole call.
    int Call(const char* printer, const char* driver, const char* port, const char* model, const char* dataFile) {
        const auto wide = [](const char* text) { return text == nullptr ? std::u16string() : platform::utf8_to_utf16(text); };
        const std::u16string p = wide(printer), d = wide(driver), o = wide(port), m = wide(model), f = wide(dataFile);
        // A null argument stays null while "" becomes an empty, non-null string, so a test can
        // tell a missing name from an empty one.
        const auto arg = [](const char* text, const std::u16string& w) { return text == nullptr ? nullptr : w.c_str(); };
        return export_(arg(printer, p), arg(driver, d), arg(port, o), arg(model, m), arg(dataFile, f));
    }
    // Passes no data file, so the export falls back to the model's own default data.
    int CallDefault() { return Call(test::kPrinter, test::kDriver, test::kPort, test::kModel, nullptr); }
    // When the printer has no target key yet, value_or("") hands Key an empty name instead of
    // reading an empty optional.
    RegistryKey Target() const { return Key(FindTargetKey(test::kPrinter, TARGET_KLL).value_or("")); }
    // The per-item notify choices ("001", "002", ...) live in this subkey under the target key.
    RegistryKey Notify() const { return Key(FindTargetKey(test::kPrinter, TARGET_KLL).value_or("") + "\\Notify"); }

    std::optional<platform::Module> library_;
    PFN_PrSetRegDefaultValue export_ = nullptr;
};

// Two mangled internal functions of namespace vqr must not resolve: of the library's code, only
// the exports can be reached by name.
TEST_F(PrSetRegDefault, OnlyTheExportsAreVisible) {
    EXPECT_EQ(library_->symbol("_ZN3vqr15GetLibraryStateEv"), nullptr);
    EXPECT_EQ(library_->symbol("_ZN3vqr13FindTargetKeyESt17basic_string_viewIcSt11char_traitsIcEENS_10TargetListE"),
              nullptr);
}

// A first run creates the target key with the printer's Name, sets the three switches to 1 and
// fills the Notify items, for example 001=1, 002=0 and 010=1, from the model's defaults.
TEST_F(PrSetRegDefault, WritesTheModelsDefaults) {
    ASSERT_EQ(CallDefault(), 0);
    const RegistryKey target = Target();
    ASSERT_TRUE(target.isOpen());
    EXPECT_EQ(target.readString("Name"), test::kPrinter);
    // The value name is streamed into each failure so that it shows which switch was wrong.
    for (const char* name : {"SoundNotifyEnable", "TrayIconEnable", "TrayIconSelected"})
        EXPECT_EQ(target.readDwordOrMinusOne(name), 1u) << name;
    const RegistryKey notify = Notify();
    EXPECT_EQ(notify.readDwordOrMinusOne("001"), 1u);
    EXPECT_EQ(notify.readDwordOrMinusOne("002"), 0u);
    EXPECT_EQ(notify.readDwordOrMinusOne("010"), 1u);
}

// Zeros written between two runs show the split: the second run puts the switches back to 1 but
// leaves the user's 0 in Notify item 001.
TEST_F(PrSetRegDefault, SecondRunKeepsNotifyChoicesButResetsSwitches) {
    ASSERT_EQ(CallDefault(), 0);
    ASSERT_TRUE(Notify().writeDword("001", 0));
    ASSERT_TRUE(Target().writeDword("TrayIconEnable", 0));
    ASSERT_TRUE(Target().writeDword("SoundNotifyEnable", 0));
    ASSERT_EQ(CallDefault(), 0);
    EXPECT_EQ(Notify().readDwordOrMinusOne("001"), 0u);
    EXPECT_EQ(Target().readDwordOrMinusOne("TrayIconEnable"), 1u);
    EXPECT_EQ(Target().readDwordOrMinusOne("SoundNotifyEnable"), 1u);
}

// other.ini sets TrayIconEnable=0, TrayIconSelected=7 and items 001=0 and 005=1; after a default
// run, using it sets both switches, reads SoundNotifyEnable, which the file does not list, as 0,
// adds item 005 and keeps 001 at the first run's 1.
TEST_F(PrSetRegDefault, DataFileArgumentNamesTheDefaults) {
    const std::string other = (test::test_root() / "other.ini").string();
    test::touch_file(other, "[VQR-T100]\nTrayIconEnable=0\nTrayIconSelected=7\nITEMNUM=2\nITEM001=0\nITEM005=1\n");
    ASSERT_EQ(CallDefault(), 0);
    ASSERT_EQ(Call(test::kPrinter, test::kDriver, test::kPort, test::kModel, other.c_str()), 0);
    EXPECT_EQ(Target().readDwordOrMinusOne("TrayIconEnable"), 0u);
    EXPECT_EQ(Target().readDwordOrMinusOne("TrayIconSelected"), 7u);
    EXPECT_EQ(Target().readDwordOrMinusOne("SoundNotifyEnable"), 0u);
    EXPECT_EQ(Notify().readDwordOrMinusOne("005"), 1u);  // new item
    EXPECT_EQ(Notify().readDwordOrMinusOne("001"), 1u);  // kept from the first run
}

// The file has no ITEM entries and no earlier run made a Notify key; the export answers 4, yet the
// switch from the file is already written.
TEST_F(PrSetRegDefault, NotifyCopyFailureAnswersFour) {
    const std::string other = (test::test_root() / "other.ini").string();
    test::touch_file(other, "[VQR-T100]\nTrayIconEnable=1\n");
    EXPECT_EQ(Call(test::kPrinter, test::kDriver, test::kPort, test::kModel, other.c_str()), 4);
    EXPECT_EQ(Target().readDwordOrMinusOne("TrayIconEnable"), 1u);
}

// Each case leaves out one name (a null printer, driver or model, or an empty port); every one
// answers 1, and afterwards no target key exists for the printer.
TEST_F(PrSetRegDefault, MissingNamesAnswerOne) {
    struct Case {
        const char* printer;
        const char* driver;
        const char* port;
        const char* model;
    } const cases[] = {
        {nullptr, test::kDriver, test::kPort, test::kModel},
        {test::kPrinter, nullptr, test::kPort, test::kModel},
        {test::kPrinter, test::kDriver, "", test::kModel},
        {test::kPrinter, test::kDriver, test::kPort, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.printer, c.driver, c.port, c.model, nullptr), 1);
    EXPECT_EQ(FindTargetKey(test::kPrinter, TARGET_KLL), std::nullopt);
}

}  // namespace
}  // namespace vqr
