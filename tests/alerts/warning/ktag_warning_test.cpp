// The cartridge warnings in this process, answered through automation from another thread: which
// template a region gets, the rows of the flagged cartridges, the buttons offered, and CStyledText.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "alerts/warning/ktag_warning_dlg.h"
#include "alerts/warning/styled_text.h"
#include "platform/core/clock.h"
#include "platform/resource/module.h"
#include "platform/ui/automation.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace am = platform::ui::automation;

constexpr int kWaitMs = 10000;

// Filled by the answering thread before it clicks. bHelp starts true and bHowToBuy false, so a
// window that never came up cannot pass a check that expects help to be hidden.
struct Seen {
    // Text of the six row controls: rows[i] comes from control 32900 + i.
    std::string rows[6];
    bool bHelp = true;
    bool bHowToBuy = false;
    std::string strLower;
};

// Loads the English resource module, so the row names compare against English text. TearDown
// clears it before m_module is destroyed, which keeps the library from holding a pointer to a
// freed module.
class KtagWarning : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = std::make_unique<platform::res::ResourceModule>(lib_dir() / "libvqrres_en.so");
        ASSERT_TRUE(m_module->is_loaded());
        SetResourceModule(m_module.get());
    }
    void TearDown() override { SetResourceModule(nullptr); }

    // Shows the region's warning and answers template `iTemplate` with `iButton` once it is up.
    int Show(int iRegionKind, const int (&aiFlags)[KTAG_CARTRIDGES], int iTemplate, int iButton, Seen& seen) {
        std::atomic<bool> bAnswered{false};
        // ShowKtagWarning returns the result of the pressed button, so the window is read and
        // answered from a second thread while this thread waits inside the call.
        std::thread answerer([&] {
            const std::uint32_t pid = platform::current_process_id();
            std::optional<am::WindowInfo> window;
            // The assignment inside the predicate keeps the last window found. If it never shows
            // within kWaitMs, the thread returns without clicking and bAnswered stays false.
            if (!wait_until([&] { return (window = am::find_window(pid, iTemplate)) && window->visible; }, kWaitMs))
                return;
            for (int i = 0; i < 6; ++i)
                seen.rows[i] = am::control(window->hwnd, 32900 + i).value_or(am::ControlInfo{}).text;
            seen.bHelp = am::control(window->hwnd, 32103).value_or(am::ControlInfo{}).visible;
            seen.bHowToBuy = am::control(window->hwnd, 32104).value_or(am::ControlInfo{}).visible;
            seen.strLower = am::control(window->hwnd, 32112).value_or(am::ControlInfo{}).text;
            bAnswered = am::click(window->hwnd, iButton);
        });
        const int iResult = ShowKtagWarning(iRegionKind, aiFlags, nullptr, 0);
        // Join before returning, because the thread writes `seen` and `bAnswered` through
        // references to this frame.
        answerer.join();
        EXPECT_TRUE(bAnswered) << "template " << iTemplate << " did not come up";
        return iResult;
    }

    std::unique_ptr<platform::res::ResourceModule> m_module;
};

TEST_F(KtagWarning, FlaggedCartridgesFillTheRowsInOrderAndOkAnswersOne) {
    // Flags at indexes 1 and 4 give Black, then Magenta, in the first two rows. This shows that
    // the rows are packed in cartridge order and the unused rows are left empty.
    const int aiFlags[KTAG_CARTRIDGES] = {0, 1, 0, 0, 1, 0};
    Seen seen;
    EXPECT_EQ(Show(0, aiFlags, 132, 32102, seen), KTAG_WARNING_OK);
    EXPECT_EQ(seen.rows[0], "Black (K)");
    EXPECT_EQ(seen.rows[1], "Magenta (M)");
    for (int i = 2; i < 6; ++i) EXPECT_EQ(seen.rows[i], "") << i;
    EXPECT_FALSE(seen.bHelp) << "region parameter 0: no help";
    EXPECT_FALSE(seen.strLower.empty());
}

TEST_F(KtagWarning, EachRegionKindHasItsTemplateAndCancelAnswersTwo) {
    const int aiFlags[KTAG_CARTRIDGES] = {1, 0, 0, 0, 0, 0};
    struct Case {
        int iRegionKind;
        int iTemplate;
        bool bHowToBuy;
    };
    // Kinds 1 to 3 map to templates 133 to 135, and out-of-range kinds such as -1 and 7 fall back
    // to 132. Only kind 3 shows the how-to-buy button (32104).
    for (const Case& c :
         {Case{1, 133, false}, Case{2, 134, false}, Case{3, 135, true}, Case{-1, 132, false}, Case{7, 132, false}}) {
        SCOPED_TRACE(c.iRegionKind);
        Seen seen;
        EXPECT_EQ(Show(c.iRegionKind, aiFlags, c.iTemplate, platform::ui::IDCANCEL, seen), KTAG_WARNING_CANCEL);
        EXPECT_EQ(seen.rows[0], "Yellow (Y)");
        EXPECT_EQ(seen.bHowToBuy, c.bHowToBuy);
    }
}

TEST(StyledText, DefaultsAndColours) {
    CStyledText text;
    EXPECT_EQ(text.ApplyFont(), 0) << "no control";
    EXPECT_FALSE(text.GetFont().has_value());
    EXPECT_EQ(text.GetTextColor(), KTAG_BUTTON_TEXT_COLOR);
    EXPECT_EQ(text.GetBkColor(), KTAG_BUTTON_FACE_COLOR);
    EXPECT_FALSE(text.HasBrush());
    // HasBrush turns true only once the colours have been set.
    text.SetBkColor(0xC0, 0xC0, 0xC0);
    text.SetTextColor(0x12, 0x34, 0x56);
    EXPECT_TRUE(text.HasBrush());
    EXPECT_EQ(text.GetBkColor(), 0x00C0C0C0u);
    // SetTextColor(0x12, 0x34, 0x56) packs red into the low byte: 0x56 << 16 | 0x34 << 8 | 0x12 =
    // 0x00563412.
    EXPECT_EQ(text.GetTextColor(), 0x00563412u) << "0x00BBGGRR";
}

}  // namespace
}  // namespace vqr::test
