// The preferences' help topics: each control's topic on both pages, first match winning.
#include <gtest/gtest.h>

#include "preferences/env_help.h"
#include "resources/include/prefs_ids.h"

namespace vqr {
namespace {

// Each control is looked up in both pages' tables; nullopt means that page has no topic for it, as
// for IDC_DEFAULT_BTN on both.
TEST(EnvHelp, EveryControlHasItsGroupsTopic) {
    struct Case {
        int control;
        std::optional<int> page1, page2;
    };
    const Case cases[] = {
        {IDD_VQRENV, 0x3000, std::nullopt},
        {IDD_VQRENV2, std::nullopt, 0x3000},
        {IDC_NTFY_LIST, 0x3005, 0x3005},
        {IDC_SOUND_CHECK, 0x3005, 0x3005},
        {IDC_TRAY_PICTURE, 0x3010, 0x3010},
        {IDC_TRAY_STYLE3, 0x3010, 0x3010},
        {IDC_SHARED_CHECK, 0x3015, 0x3015},
        {IDC_IO_POPUP_CHECK, std::nullopt, 0x3020},
        {IDC_IO_BANNER_CHECK, std::nullopt, 0x3025},
        {IDC_PACKAGE_CHECK, std::nullopt, 0x3020},
        {IDC_DEFAULT_BTN, std::nullopt, std::nullopt},
    };
    // The control's number is printed on failure, since one loop covers every case.
    for (const Case& c : cases) {
        EXPECT_EQ(FindHelpTopic(g_EnvHelpTable, c.control), c.page1) << c.control;
        EXPECT_EQ(FindHelpTopic(g_EnvHelpTable2, c.control), c.page2) << c.control;
    }
    // The banner check is found only in the second page's area table, giving 0x3025 there and
    // nothing in the first.
    EXPECT_EQ(FindHelpTopic(g_EnvHelpArea2, IDC_IO_BANNER_CHECK), 0x3025);
    EXPECT_EQ(FindHelpTopic(g_EnvHelpArea, IDC_IO_BANNER_CHECK), std::nullopt);
}

}  // namespace
}  // namespace vqr
