// The ink information dialog on the installed virtual printer: each cartridge's chip read over
// the dialog's own command channel fills its column (an unreadable chip its error texts), the ink
// icons follow the ink codes, and the logos are judged by the chips' texts or the flag word.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "alerts/ink_info/ink_info_dlg.h"
#include "link/tw_api.h"
#include "platform/core/clock.h"
#include "platform/ui/automation.h"
#include "sim/printer/state_store.h"
#include "tests/alerts/package_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace am = platform::ui::automation;

// Upper bound for the reader thread's wait for the dialog to fill.
constexpr int kWaitMs = 20000;
// Control ID base of each of the four rows; a cell's ID is its row base plus the cartridge index,
// so row 1, cartridge 2 is 440 + 2 = 442.
constexpr int kRows[INKINFO_ROWS] = {430, 440, 450, 460};

using Cells = std::array<std::array<std::string, KTAG_CARTRIDGES>, INKINFO_ROWS>;

// Everything the reader thread collected from the dialog window before closing it.
struct Seen {
    Cells cells;
    std::array<bool, KTAG_CARTRIDGES> icons{};
};

class InkInfoDialog : public PackageTest {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        if (HasFatalFailure()) return;
        // The dialog is run against the package printer, so its identity is set before any test
        // shows the dialog.
        CTwApiBase::Instance().SetPrinterIdentity(kPackagePrinter, kPackageDriver, kPackageModel);
    }

    // Runs the dialog until its last column is filled, reads it and closes it.
    int Show(const std::string& strPrinter, std::uint32_t dwLogoFlags, Seen& seen) {
        // Ink codes per cartridge position; the two zero codes are at the positions whose icons
        // the first test expects hidden, and GetInkIconId maps 0 to no icon.
        const std::uint16_t awIcons[KTAG_CARTRIDGES] = {5, 1, 6, 7, 0, 0};
        std::atomic<bool> bClosed{false};
        // DoModal blocks this thread, so the window is read from a second one. That thread finds
        // the dialog by process and template, then waits until it is visible and the last cell
        // (460 + 5 = 465) has text, since cells fill after the window appears. On timeout it
        // returns without clicking, and bClosed stays false.
        std::thread reader([&] {
            const std::uint32_t pid = platform::current_process_id();
            std::optional<am::WindowInfo> window;
            // A control that is not found gives an empty text through the default ControlInfo.
            const auto text = [&](int id) { return am::control(window->hwnd, id).value_or(am::ControlInfo{}).text; };
            if (!wait_until(
                    [&] {
                        return (window = am::find_window(pid, IDD_INK_INFO_DIALOG)) && window->visible &&
                               !text(kRows[3] + 5).empty();
                    },
                    kWaitMs))
                return;
            for (int r = 0; r < INKINFO_ROWS; ++r) {
                for (int c = 0; c < KTAG_CARTRIDGES; ++c) seen.cells[r][c] = text(kRows[r] + c);
            }
            // The icon controls are numbered 420 plus the cartridge index.
            for (int c = 0; c < KTAG_CARTRIDGES; ++c)
                seen.icons[c] = am::control(window->hwnd, 420 + c).value_or(am::ControlInfo{}).visible;
            // Clicking Cancel ends DoModal, whose result Show returns; bClosed records whether the
            // click succeeded.
            bClosed = am::click(window->hwnd, platform::ui::IDCANCEL);
        });
        CInkInfoDlg dlg;
        const int iResult = dlg.DoModal(strPrinter, InfoFile(), awIcons, dwLogoFlags);
        // Joined only after DoModal returns, so the caller never reads seen while the thread still
        // writes it.
        reader.join();
        EXPECT_TRUE(bClosed) << "the dialog did not fill its last column";
        return iResult;
    }
};

TEST_F(InkInfoDialog, ChipsFillTheColumnsAndUnreadableChipsShowTheirError) {
    // The package's printer has four cartridges; the chip reads of positions 5 and 6 fail.
    ASSERT_TRUE(sim::printer::update_printer(kPackagePrinter, [](sim::printer::PrinterState& s) {
        // Only the fourth chip gets its own logo text; with no logo flags, row 4 shows that text
        // in column 4.
        s.chips[3].logo = "Refill Co";
        return true;
    }));
    Seen seen;
    EXPECT_EQ(Show(kPackagePrinter, INKINFO_NO_LOGO_FLAGS, seen), platform::ui::IDCANCEL);
    // Rows are date, product, colour and logo; positions 5 and 6 have unreadable chips and show
    // the error texts instead.
    const Cells expected = {{
        {"2024-05", "2024-05", "2024-05", "2024-05", "Not available", "Not available"},
        {"KT-44Y", "KT-44BK", "KT-44LC", "KT-44LM", "Chip not readable", "Chip not readable"},
        {"Yellow", "Black", "Light Cyan", "Light Magenta", "Not available", "Not available"},
        {"Genuine", "Genuine", "Genuine", "Refill Co", "Not available", "Not available"},
    }};
    EXPECT_EQ(seen.cells, expected);
    EXPECT_EQ(seen.icons, (std::array<bool, KTAG_CARTRIDGES>{true, true, true, true, false, false}));
}

TEST_F(InkInfoDialog, TheLogoFlagWordJudgesTheLogos) {
    Seen seen;
    // 0x0004 has only bit 2 set, and column 2 is the one expected as not genuine while columns 0
    // and 3 stay genuine.
    EXPECT_EQ(Show(kPackagePrinter, 0x0004, seen), platform::ui::IDCANCEL);
    EXPECT_EQ(seen.cells[3][0], "Genuine");
    EXPECT_EQ(seen.cells[3][2], "Not genuine");
    EXPECT_EQ(seen.cells[3][3], "Genuine");
}

TEST_F(InkInfoDialog, WithoutAChannelEveryCellShowsTheError) {
    // A printer that offers no channel at all.
    ASSERT_TRUE(sim::printer::update_printer(kPackagePrinter, [](sim::printer::PrinterState& s) {
        // An empty channel list means no chip can be read over the dialog's command channel.
        s.channels = std::vector<sim::printer::Channel>{};
        return true;
    }));
    Seen seen;
    EXPECT_EQ(Show(kPackagePrinter, INKINFO_NO_LOGO_FLAGS, seen), platform::ui::IDCANCEL);
    // All 24 cells, including the product row that shows "Chip not readable" when only a chip
    // fails, show the same text here.
    for (const auto& row : seen.cells) {
        for (const std::string& cell : row) EXPECT_EQ(cell, "Not available");
    }
}

TEST(InkIconTable, CodesAndTheirIcons) {
    // Pairs of ink code and icon ID; two codes can share an icon (1 and 0xB101 give 779), and the
    // codes 2 and 0 give 0.
    const std::pair<std::uint16_t, int> cases[] = {{1, 779},      {0xB101, 779}, {12802, 781}, {21512, 785},
                                                   {0xA140, 780}, {16, 791},     {2, 0},       {0, 0}};
    for (const auto& [wCode, iIcon] : cases) EXPECT_EQ(GetInkIconId(wCode), iIcon) << wCode;
}

}  // namespace
}  // namespace vqr::test
