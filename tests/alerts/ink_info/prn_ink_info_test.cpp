// Cartridge names from the resource module and the installed driver's data file, and the rows of
// the cartridge warning that use them.
#include <gtest/gtest.h>

#include <string>

#include "alerts/ink_info/prn_ink_info.h"
#include "tests/alerts/package_fixture.h"

namespace vqr::test {
namespace {

using PrnInkInfo = PackageTest;

TEST_F(PrnInkInfo, NameTextFollowedByTheDriversTypeText) {
    struct Case {
        int iString;
        int iType;
        const char* pszText;  // null: no name
    };
    const Case cases[] = {
        {30665, 4, "Yellow (Y) KT-44Y"},
        {30666, 0, "Black (K) KT-44BK"},
        {30670, 2, "Cyan (C) KT-44C"},
        {30666, 10, "Black (K) KT-44MK/KT-45MK"},
        {30667, 7, nullptr},   // the data file has no key for this type
        {30667, 16, nullptr},  // no type has number 16
        {30667, -1, nullptr},
    };
    CPrnInkInfo cInkInfo(m_module.get());
    for (const Case& c : cases) {
        std::string strText = "unchanged";
        EXPECT_EQ(cInkInfo.GetCardridgeTypeNum(kPackagePrinter, c.iString, c.iType, strText), c.pszText != nullptr)
            << c.iType;
        EXPECT_EQ(strText, c.pszText != nullptr ? c.pszText : "unchanged") << c.iType;
    }
}

TEST_F(PrnInkInfo, VerticalFormHasOneProductNumberALine) {
    CPrnInkInfo cInkInfo;  // the library's resource module
    std::string strText;
    ASSERT_TRUE(cInkInfo.GetCardridgeTypeNum(kPackagePrinter, 10, strText));
    EXPECT_EQ(strText, " KT-44MK\r\nKT-45MK");
    EXPECT_FALSE(cInkInfo.GetCardridgeTypeNum(kPackagePrinter, 16, strText));
}

TEST_F(PrnInkInfo, NoNameWithoutThePrintersDataFile) {
    CPrnInkInfo cInkInfo;
    std::string strText;
    EXPECT_FALSE(cInkInfo.GetCardridgeTypeNum("No Such Printer", 30665, 4, strText));
    EXPECT_EQ(cInkInfo.GetCardridgeTypeName(30665), "Yellow (Y)");
    // The data file is looked up per printer, so another printer finds its own again.
    EXPECT_TRUE(cInkInfo.GetCardridgeTypeNum(kPackagePrinter, 30665, 4, strText));
}

}  // namespace
}  // namespace vqr::test
