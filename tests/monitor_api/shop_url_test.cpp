// PrGetGoKalmoUrl through libvqrmon.so of an installed package: addresses configured per driver,
// the marker that hands a category to the URL-redirection module, and the size protocol.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/config/registry_key.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "tests/monitor_api/session_host.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

// Machine-wide keys that the tests edit: the ink-order key holds one INK_* value per category, and
// the support key holds subkeys such as E and J, each with a TSupportURL value.
constexpr const char* kInkOrderKey = "Software\\KALMO\\VQR Inkjet Series IO_URL";
constexpr const char* kSupportKey = "Software\\KALMO\\VQR Inkjet Series TS_URL";

// The export's return code, the size in bytes that it reported back, and either the text it wrote
// or a marker saying whether the buffer changed.
struct Answer {
    int result = -2;
    std::uint32_t size = 0;
    std::string url;
};

// SessionHost supplies library_, the loaded libvqrmon.so of the installed package; SetUp resolves
// PrGetGoKalmoUrl from it.
class ShopUrl : public SessionHost {
protected:
    void SetUp() override {
        SessionHost::SetUp();
        getUrl_ = library_->function<PrGetGoKalmoUrlFn>("PrGetGoKalmoUrl");
        ASSERT_NE(getUrl_, nullptr);
    }

    // A call with a buffer of `bytes` bytes pre-filled with 'x'.
    Answer Ask(int category, std::uint32_t bytes = 1024, const char16_t* additional = nullptr,
               const char* printer = kPrinter1) {
        // bytes/2 UTF-16 units plus a terminator: 10 bytes give six elements, five 'x' and a
        // closing null, while the export is told only the 10 bytes.
        std::vector<char16_t> buffer(bytes / 2 + 1, u'x');
        buffer.back() = u'\0';
        const std::u16string p = platform::utf8_to_utf16(printer), d = platform::utf8_to_utf16(kDriver),
                             o = platform::utf8_to_utf16(kPort1), m = platform::utf8_to_utf16(kModel);
        Answer a;
        a.size = bytes;
        a.result = getUrl_(p.c_str(), d.c_str(), o.c_str(), m.c_str(), category, additional, &a.size, buffer.data());
        // The text is read up to the first null, so on success it is exactly what the export
        // wrote.
        const std::u16string text(buffer.data());
        if (a.result == 0) {
            a.url = platform::utf16_to_utf8(text);
        } else {
            // On failure the text is compared with the original all-'x' fill, so a test can check
            // that an error left the buffer as it was.
            a.url = text == std::u16string(buffer.size() - 1, u'x') ? "<untouched>" : "<changed>";
        }
        return a;
    }

    static void SetMachineString(const std::string& key, const char* name, const char* text) {
        ASSERT_TRUE(RegistryKey(HKEY_LOCAL_MACHINE, key, true).writeString(name, text));
    }

    PrGetGoKalmoUrlFn* getUrl_ = nullptr;
};

// The required size is (20 + 1) * 2 = 42 bytes: UTF-16 with its terminator. A 10-byte buffer
// answers 2 with the size raised to 42 and the buffer untouched; exactly 42 bytes succeeds.
TEST_F(ShopUrl, SizeProtocolOfALocalAddress) {
    const std::string url = "https://a.example/12";  // 20 characters
    ASSERT_EQ(url.size(), 20u);
    SetMachineString(std::string(kSupportKey) + "\\E", "TSupportURL", url.c_str());
    const Answer small = Ask(6, 10);
    EXPECT_EQ(small.result, 2);
    EXPECT_EQ(small.size, 42u);
    EXPECT_EQ(small.url, "<untouched>");
    const Answer exact = Ask(6, 42);
    EXPECT_EQ(exact.result, 0);
    EXPECT_EQ(exact.size, 42u);
    EXPECT_EQ(exact.url, url);
}

// The test expects these rules: the URL module supplies the installed package's address; with no
// support key the answer is 1 and the size and buffer are left alone; an empty E is copied as just
// a terminator (2 bytes) until J has an address, which then wins; "GOKALMO" in E hands the
// category back to the module even while J is set.
TEST_F(ShopUrl, SupportAddressFromSubkeyEThenTheOthers) {
    EXPECT_EQ(Ask(6).url, "https://shop.example/support/VQR-IJ100") << "the package's page is the module's";
    ASSERT_TRUE(RegistryKey(HKEY_LOCAL_MACHINE, "Software\\KALMO", false, KEY_ALL_ACCESS)
                    .deleteTree("VQR Inkjet Series TS_URL"));
    const Answer none = Ask(6, 100);
    EXPECT_EQ(none.result, 1) << "no support key";
    EXPECT_EQ(none.size, 100u);
    EXPECT_EQ(none.url, "<untouched>");

    SetMachineString(std::string(kSupportKey) + "\\E", "TSupportURL", "");
    const Answer empty = Ask(6);
    EXPECT_EQ(empty.result, 0) << "an empty address under an existing key is copied";
    EXPECT_EQ(empty.size, 2u);

    SetMachineString(std::string(kSupportKey) + "\\J", "TSupportURL", "https://support.example/j");
    EXPECT_EQ(Ask(6).url, "https://support.example/j");
    SetMachineString(std::string(kSupportKey) + "\\E", "TSupportURL", "GOKALMO");
    EXPECT_EQ(Ask(6).url, "https://shop.example/support/VQR-IJ100");
}

// One row of the category table; url is compared only when the expected result is 0.
struct CategoryCase {
    const char* name;
    int category;
    const char* valueName;  // in the ink-order key; null: none written
    const char* value;
    int result;
    const char* url;
};

class ShopUrlCategory : public ShopUrl, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(ShopUrlCategory, AnswersFromTheRegistryOrTheModule) {
    const CategoryCase& c = GetParam();
    // A null valueName leaves the ink-order key without a value for this category.
    if (c.valueName != nullptr) SetMachineString(kInkOrderKey, c.valueName, c.value);
    const Answer a = Ask(c.category);
    EXPECT_EQ(a.result, c.result);
    if (c.result == 0) {
        EXPECT_EQ(a.url, c.url);
    }
}

// The marker is matched case-sensitively, so "gokalmo" is returned as the address itself. Category
// 2 with nothing written returns the package's configured redirect address, category 5 always asks
// the module, and 0x107 behaves as category 7 while the module still receives the full value.
INSTANTIATE_TEST_SUITE_P(
    Categories, ShopUrlCategory,
    ::testing::Values(
        CategoryCase{"SmartMarker", 7, "INK_SmartURL", "GOKALMO", 0, "https://shop.example/smart-order/VQR-IJ100"},
        CategoryCase{"SmartMarkerInOtherCase", 7, "INK_SmartURL", "gokalmo", 0, "gokalmo"},
        CategoryCase{"SmartMissing", 7, nullptr, nullptr, 1, nullptr},
        CategoryCase{"IntroConfigured", 11, "INK_IntroURL", "https://intro.example/", 0, "https://intro.example/"},
        CategoryCase{"IntroMarker", 11, "INK_IntroURL", "GOKALMO", 0, "https://shop.example/introduction/VQR-IJ100"},
        CategoryCase{"IntroMissing", 11, nullptr, nullptr, 1, nullptr},
        CategoryCase{"BuyInkConfigured", 2, nullptr, nullptr, 0,
                     "https://redirect.shop.example/?to=https://www.example.com/vqr/ink"},
        CategoryCase{"BuyInkMarker", 2, "INK_OrderURL", "GOKALMO", 0, "https://shop.example/buy-ink/VQR-IJ100"},
        CategoryCase{"OtherCategoryAsksTheModule", 5, nullptr, nullptr, 0, "https://shop.example/category-5/VQR-IJ100"},
        CategoryCase{"HighBitsKeptForTheModule", 0x107, "INK_SmartURL", "GOKALMO", 0,
                     "https://shop.example/smart-order/VQR-IJ100"}),
    [](const auto& info) { return std::string(info.param.name); });

// With EnableStatUrl=1 under the model in VQR3.INI, the ink-status address is appended straight
// after the configured buy-ink address with no separator (it reports inks=6); through the marker,
// a '?' follows the module's address, and the additional text comes last.
TEST_F(ShopUrl, BuyInkCarriesTheInkStatusWhenTheModelAsksForIt) {
    ASSERT_TRUE(platform::profile::write_string(install_dir() / "VQR3.INI", kModel, "EnableStatUrl", "1"));
    const Answer a = Ask(2);
    ASSERT_EQ(a.result, 0);
    const std::string head =
        "https://redirect.shop.example/?to=https://www.example.com/vqr/inkhttps://support.vequor.example/"
        "inkstatus?model=IJ100";
    EXPECT_EQ(a.url.rfind(head, 0), 0u) << a.url;
    EXPECT_NE(a.url.find("inks=6&l1="), std::string::npos) << a.url;

    SetMachineString(kInkOrderKey, "INK_OrderURL", "GOKALMO");
    const Answer marker = Ask(2, 1024, u"src=menu");
    ASSERT_EQ(marker.result, 0);
    EXPECT_EQ(marker.url.rfind("https://shop.example/buy-ink/VQR-IJ100?https://support.vequor.example/inkstatus?", 0),
              0u)
        << marker.url;
    EXPECT_EQ(marker.url.substr(marker.url.size() - 8), "src=menu") << "the additional text follows the ink status";
}

TEST_F(ShopUrl, WithoutTheModuleOrWithBadNamesThereIsNoAddress) {
    // Additional text is joined to the module's address with a '?'.
    EXPECT_EQ(Ask(5, 1024, u"x=1").url, "https://shop.example/category-5/VQR-IJ100?x=1");
    // With VQRGOURL.DLL gone from the driver folder, category 5 answers 1 and the size is left as
    // given.
    std::filesystem::remove(driver_dir() / "VQRGOURL.DLL");
    const Answer a = Ask(5);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.size, 1024u);
    EXPECT_EQ(Ask(5, 1024, nullptr, "").result, -1) << "the printer information cannot be set";
}

// The runs vend_host logged, each its argument list.
std::vector<std::vector<std::string>> VendRuns() {
    // Lines are gathered until a "--" closes a run; lines after the last "--" belong to no
    // finished run and are dropped.
    std::vector<std::vector<std::string>> runs;
    std::ifstream in(test_root() / "vend.log");
    std::vector<std::string> run;
    for (std::string line; std::getline(in, line);) {
        if (line == "--") {
            runs.push_back(run);
            run.clear();
        } else {
            run.push_back(line);
        }
    }
    return runs;
}

// Both hosts exit 0, so the export returned 1 for each mode, yet only the exact "MENU" mode
// started the program: once for each of the driver's two printers. The runs are polled for because
// the started programs run on their own, and they are sorted because they can finish in any order.
TEST_F(ShopUrl, VendSameDrvsStartsTheCallerOncePerPrinterOfTheDriverInMenuModeOnly) {
    const std::string library = (install_dir() / "libvqrmon.so").string();
    const std::filesystem::path host = bin_dir() / "vend_host";
    EXPECT_EQ(ChildProcess(host, {"call", library, "menu"}).wait_exit(20000), 0) << "the mode is compared exactly";
    EXPECT_EQ(ChildProcess(host, {"call", library, "MENU"}).wait_exit(20000), 0);
    ASSERT_TRUE(wait_until([] { return VendRuns().size() >= 2; }, 20000));
    auto runs = VendRuns();
    ASSERT_EQ(runs.size(), 2u);
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs[0], (std::vector<std::string>{"/A", "/T", "MENU", "/P", "VQR Inkjet 1", "/OUSB001", "/D",
                                                 "VQR Inkjet Series", "/M", "VQR-IJ100"}));
    EXPECT_EQ(runs[1], (std::vector<std::string>{"/A", "/T", "MENU", "/P", "VQR Inkjet 2", "/OIP_192.168.0.20", "/D",
                                                 "VQR Inkjet Series", "/M", "VQR-IJ100"}));
}

}  // namespace
}  // namespace vqr::test
