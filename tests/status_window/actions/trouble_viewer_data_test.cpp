// The trouble-shooting viewer's data resources and its page-to-button rules.
#include <gtest/gtest.h>

#include <string>

#include "tests/status_window/actions/troubleshoot_pages.h"
#include "platform/resource/module.h"
#include "platform/ui/types.h"
#include "resources/include/window_ids.h"
#include "status/printer_status.h"
#include "status_window/detail/trouble_viewer_data.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {


// Parsing starts from a two-byte count of pages, low byte first, then that many page records and
// the title.
TEST(TroubleShootData, PagesAndTitleOrNothingWhenTheTableIsCut) {
    // The title ends at its '\0', so the "junk" after it is ignored.
    const std::string two = std::string("\x02\x00", 2) + Page(11100, 2, 760, 2) + Page(11101, 0, 0, 5) + "Title" + '\0' + "junk";
    const auto data = ReadTroubleShootData(two);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->aPages.size(), 2u);
    EXPECT_EQ(data->aPages[0].wTextId, 11100);
    EXPECT_EQ(data->aPages[0].wFrames, 2);
    EXPECT_EQ(data->aPages[0].wFirstBitmap, 760);
    EXPECT_EQ(data->aPages[1].wFlags, 5);
    EXPECT_EQ(data->strTitle, "Title");

    // Without a terminator, the title runs to the end of the data.
    const auto untitled = ReadTroubleShootData(std::string("\x01\x00", 2) + Page(1, 0, 0, 1) + "Open");
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->strTitle, "Open");

    // Empty data, a zero page count, and a count of two followed by only one page and three more
    // bytes all give no data.
    EXPECT_FALSE(ReadTroubleShootData(""));
    EXPECT_FALSE(ReadTroubleShootData(std::string("\x00\x00T\0", 4)));
    EXPECT_FALSE(ReadTroubleShootData(std::string("\x02\x00", 2) + Page(1, 0, 0, 1) + "abc"));
}

TEST(TroubleShootButtons, FlagsAndFirstPage) {
    struct Case {
        std::uint16_t wFlags;
        bool bFirst;
        TSBUTTONS want;
    };
    // In these cases BACK alone enables Back, and NEXT shows and enables Next while hiding OK,
    // even when OK is also set. Without NEXT, OK shows OK instead, and MORE shows More beside a
    // shown but disabled Next. The default button is IDC_TS_NEXT on the first page, even when Next
    // is hidden; on other pages it is IDOK for an OK page and 0 otherwise.
    const int ok = platform::ui::IDOK;
    //                                   more   back   nextShown nextEnabled ok   default
    const Case cases[] = {
        {TSPAGE_NEXT, true, {false, false, true, true, false, IDC_TS_NEXT}},
        {TSPAGE_NEXT | TSPAGE_BACK, false, {false, true, true, true, false, 0}},
        {TSPAGE_OK | TSPAGE_BACK, false, {false, true, false, false, true, ok}},
        {TSPAGE_OK, true, {false, false, false, false, true, IDC_TS_NEXT}},
        {TSPAGE_OK | TSPAGE_NEXT, false, {false, false, true, true, false, 0}},
        {TSPAGE_MORE | TSPAGE_BACK, false, {true, true, true, false, false, 0}},
        {0, false, {false, false, true, false, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.wFlags << (c.bFirst ? " first" : ""));
        const TSBUTTONS b = GetTroubleShootButtons(c.wFlags, c.bFirst);
        EXPECT_EQ(b.bMoreShown, c.want.bMoreShown);
        EXPECT_EQ(b.bBackEnabled, c.want.bBackEnabled);
        EXPECT_EQ(b.bNextShown, c.want.bNextShown);
        EXPECT_EQ(b.bNextEnabled, c.want.bNextEnabled);
        EXPECT_EQ(b.bOkShown, c.want.bOkShown);
        EXPECT_EQ(b.iDefault, c.want.iDefault);
    }
}

// Every group's resource in both language modules reads, and each page's text and pictures exist.
TEST(TroubleShootData, EveryResourceOfTheLanguageModulesIsComplete) {
    for (const char* file : {"libvqrres_en.so", "libvqrres_de.so"}) {
        SCOPED_TRACE(file);
        const platform::res::ResourceModule module(lib_dir() / file);
        int nFound = 0;
        // Probes a hundred ids from IDR_TROUBLESHOOT_BASE and skips the ids a module lacks; at
        // least three must exist in each module.
        for (int id = IDR_TROUBLESHOOT_BASE; id < IDR_TROUBLESHOOT_BASE + 100; ++id) {
            const auto bytes = module.data(platform::res::ResourceType::RcData, id);
            if (!bytes) continue;
            ++nFound;
            SCOPED_TRACE(id);
            const auto data = ReadTroubleShootData(*bytes);
            ASSERT_TRUE(data);
            EXPECT_FALSE(data->strTitle.empty());
            // A group must open with a page that goes on and close with a page that ends the
            // viewer.
            EXPECT_NE(data->aPages.front().wFlags & TSPAGE_NEXT, 0);
            EXPECT_NE(data->aPages.back().wFlags & TSPAGE_OK, 0);
            for (const TSPAGE& page : data->aPages) {
                EXPECT_FALSE(module.string(page.wTextId).empty()) << page.wTextId;
                // A page's pictures are wFrames bitmaps numbered consecutively from wFirstBitmap,
                // and each one must exist.
                for (int f = 0; f < page.wFrames; ++f)
                    EXPECT_TRUE(module.exists(platform::res::ResourceType::Bitmap, page.wFirstBitmap + f)) << page.wFirstBitmap + f;
            }
        }
        EXPECT_GE(nFound, 3);
    }
}

}  // namespace
}  // namespace vqr::test
