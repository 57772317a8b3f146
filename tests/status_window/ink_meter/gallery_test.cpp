// The meter gallery of the English resource module, open offscreen: meters, track bar, remain-ink
// gauge and animated picture drawn and checked by what the screenshot shows; another process
// posts to a meter.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <utility>
#include <vector>

#include "foundation/dialog/animate_picture.h"
#include "platform/core/clock.h"
#include "platform/resource/module.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "status_window/ink_meter/ink_meter.h"
#include "status_window/ink_meter/sector_graph.h"
#include "status_window/ink_meter/track_bar.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;

constexpr int kWaitMs = 10000;
constexpr int kGallery = 9000;
constexpr int kClickCommand = 555;

// The function-local static loads the English resource module once and keeps it alive for both
// tests, since the gauge and the picture are handed it after they are created.
const platform::res::ResourceModule& Module() {
    static const platform::res::ResourceModule module(lib_dir() / "libvqrres_en.so");
    return module;
}

// The static runs the class registration only on the first call; later calls reassert the stored
// result, so a failed registration fails each test that calls this.
void RegisterOnce() {
    static const bool registered = RegisterInkMeterClasses();
    ASSERT_TRUE(registered);
}

// Sends a meter command with a block: count, levels, then current slot and marks.
bool Command(ui::Hwnd hDlg, int id, int iCommand, int iCount = 0, std::initializer_list<int> levels = {}, int iCurrent = 1, int iMark1 = 0,
             int iMark2 = -1) {
    // Zero-filled, so levels not given read as 0.
    std::array<int, INKBLOCK_SIZE> block{};
    block[INKBLOCK_COUNT] = iCount;
    // Levels start at index 1, so the first value lands in slot 1's place; {0, 45} puts 45 in slot
    // 2's place.
    int n = 1;
    for (int v : levels) block[static_cast<std::size_t>(n++)] = v;
    block[INKBLOCK_CURRENT] = iCurrent;
    // Full scale is always 100, so every level here is a percentage of the tank.
    block[INKBLOCK_FULLSCALE] = 100;
    block[INKBLOCK_MARK1] = iMark1;
    block[INKBLOCK_MARK2] = iMark2;
    // A handled command answers 1; anything else, such as the unknown command 40 below, makes this
    // false.
    return ui::send_message(ui::get_dlg_item(hDlg, id), ui::WM_USER, static_cast<ui::WParam>(iCommand), reinterpret_cast<ui::LParam>(block.data())) == 1;
}

// An isometric meter of slot 1 in colour number 2 (cyan) at `level`.
void Isometric(ui::Hwnd hDlg, int id, int iLevel, int iMark2 = -1) {
    // Command 21 initialises with count 2 (the colour), slot 1 current and iMark2 as the click
    // command; command 22 then sets the current slot's level from index 1 of the block.
    ASSERT_TRUE(Command(hDlg, id, 21, 2, {}, 1, 0, iMark2));
    ASSERT_TRUE(Command(hDlg, id, 22, 2, {iLevel}, 1));
}

// Accepts strongly blue and green pixels with little red; used to count ink rows in the
// screenshot.
bool IsCyanInk(const QColor& c) { return c.blue() > 90 && c.green() > 60 && c.red() < 60; }

// Shared by reference with the dialog procedure, which appends the low word of each WM_COMMAND's
// wParam.
struct Gallery {
    ui::Hwnd hDlg = 0;
    std::vector<int> commands;
};

TEST(MeterGallery, ScreenshotsShowTheLevelsAndAnotherProcessPostsToAMeter) {
    RegisterOnce();
    const auto tmpl = Module().dialog(kGallery);
    ASSERT_TRUE(tmpl.has_value()) << Module().error();
    Gallery g;
    ui::DialogParams params;
    params.proc = [&g](ui::Hwnd, ui::Uint m, ui::WParam w, ui::LParam) -> ui::LResult {
        if (m == ui::WM_COMMAND) g.commands.push_back(ui::loword(w));
        return 0;
    };
    g.hDlg = ui::create_dialog(*tmpl, params);
    ASSERT_NE(g.hDlg, 0u);
    const ui::Hwnd h = g.hDlg;

    Isometric(h, 9010, 50);
    Isometric(h, 9011, 100);
    ASSERT_TRUE(Command(h, 9011, 25, 1, {100}, 1, 1, 1));  // full, with error marks
    Isometric(h, 9012, 10, kClickCommand);
    ASSERT_TRUE(Command(h, 9012, 23, 1, {10}, 1, 1, 0));  // low, with the warning mark
    // Command 13 takes warning 20 from the first mark and no click command (-1); command 15 then
    // sets slot 1 to 30 with the same warning.
    ASSERT_TRUE(Command(h, 9013, 13, 2, {}, 1, 20, -1));
    ASSERT_TRUE(Command(h, 9013, 15, 2, {30}, 1, 20));
    ASSERT_TRUE(Command(h, 9014, 1, 3, {75}));
    Isometric(h, 9015, 80);
    // Disabled after its level of 80 is set; the screenshot must still show no ink in it.
    ASSERT_TRUE(ui::enable_window(ui::get_dlg_item(h, 9015), false));
    // Command 10 takes its slot from the count, so this puts 45 into slot 2 and makes slot 2
    // current.
    ASSERT_TRUE(Command(h, 9016, 10, 2, {0, 45}));
    // Command 2 leaves slot 1 at 5, which the post at the end checks before command 3 turns it to
    // 0.
    ASSERT_TRUE(Command(h, 9017, 2));
    ASSERT_TRUE(Command(h, 9018, 3));
    // Command 5 clears the slots, then command 6 fills slots 1 to 5 with 90 down to 10.
    ASSERT_TRUE(Command(h, 9019, 5, 5));
    ASSERT_TRUE(Command(h, 9019, 6, 5, {90, 70, 50, 30, 10}));
    ASSERT_TRUE(Command(h, 9020, 5, 3));
    ASSERT_TRUE(Command(h, 9020, 7, 3, {60, 40, 20}));
    // Made opaque before it is initialised; the corner check below needs the opacity to survive
    // commands 21 and 22.
    ASSERT_TRUE(Command(h, 9021, 27));
    Isometric(h, 9021, 35);
    EXPECT_FALSE(Command(h, 9021, 40)) << "no such command";

    const ui::Hwnd hTrack = ui::get_dlg_item(h, 9030);
    // Command 0 packs the minimum in the low word and the maximum in the high word, here 0 to 100.
    ui::send_message(hTrack, ui::WM_USER, 0, ui::make_lparam(0, 100));
    ui::send_message(hTrack, ui::WM_USER, 1, 10);
    ui::send_message(hTrack, ui::WM_USER, 2, 30);
    // Command 5 sets the mark and answers 1 only for a value inside the range; command 3 answers
    // with the position set by command 2.
    EXPECT_EQ(ui::send_message(hTrack, ui::WM_USER, 5, 60), 1);
    EXPECT_EQ(ui::send_message(hTrack, ui::WM_USER, 3, 0), 30);

    CSectorGraph gauge;
    ASSERT_TRUE(gauge.Create(h, 9040, &Module()));
    // Level 60 is above the warning level 20, so the gauge draws its normal sector.
    gauge.SetWarningLevel(20);
    gauge.SetLevel(60);
    gauge.SetMarker(true, 20);
    CAnimatePicture picture;
    ASSERT_TRUE(picture.Create(h, 9041, 48, 48));
    picture.SetFrames(Module(), {9001, 9002});
    ASSERT_TRUE(picture.Start(500));

    // After the dialog shows, a predicate that is never true pumps for 200 ms so pending paints
    // finish before the clicks and the screenshot.
    ASSERT_TRUE(pump_until([&] { return ui::is_window_visible(h); }, kWaitMs));
    pump_until([] { return false; }, 200);

    // A click on a meter whose second mark value is -1 sends nothing; 9012's sends its command.
    ui::send_message(ui::get_dlg_item(h, 9010), ui::WM_LBUTTONDOWN, 0, ui::make_lparam(5, 5));
    ui::send_message(ui::get_dlg_item(h, 9012), ui::WM_LBUTTONDOWN, 0, ui::make_lparam(5, 5));
    // Only 9012's click is recorded, because 9010 was initialised with a second mark of -1.
    EXPECT_EQ(g.commands, std::vector<int>{kClickCommand});

    // What automation reads.
    const auto controls = am::controls(h);
    // A missing id yields a default ControlInfo, so the checks below fail rather than read past
    // the list.
    const auto find = [&](int id) {
        for (const am::ControlInfo& c : controls) {
            if (c.id == id) return c;
        }
        return am::ControlInfo{};
    };
    EXPECT_EQ(find(9010).className, INKMETER_CLASS);
    EXPECT_EQ(find(9030).className, TRACKBAR_CLASS);
    EXPECT_FALSE(find(9040).visible) << "the placeholder makes way for the gauge";
    bool gauge_listed = false;
    // The gauge is matched by class and title, since it stands in for the placeholder 9040 rather
    // than taking that id.
    for (const am::ControlInfo& c : controls) gauge_listed |= c.className == REMAININK_CLASS && c.text == SECTORGRAPH_TITLE;
    EXPECT_TRUE(gauge_listed);

    const std::filesystem::path png = std::filesystem::path(VQR_SCREENSHOT_DIR) / "meter_gallery.png";
    // The directory is created first so that saving does not fail on a missing path.
    std::filesystem::create_directories(png.parent_path());
    ASSERT_TRUE(am::save_screenshot(h, png));
    const QImage shot(QString::fromStdString(png.string()));
    ASSERT_FALSE(shot.isNull());

    // The share of the tank's front face (through its middle column) that shows ink.
    const auto ink_share = [&](int id) {
        const ui::Rect rc = ui::get_window_rect(ui::get_dlg_item(h, id)).value();
        // The tank leaves a bottom band of a fifth of the height, held to 8..16 pixels; a 60-pixel
        // meter gives a 12-pixel band and a tank computed in the top 48 rows at full scale 100.
        const int band = std::clamp(rc.height() / 5, 8, 16);
        const ISOTANK t = ComputeIsometricTank(ui::Rect{0, 0, rc.width(), rc.height() - band}, 100);
        const int x = rc.left + (t.aFront[0].x + t.aFront[1].x) / 2;
        int ink = 0;
        // Walks the middle column of the front face from just below corner 0 to just above corner
        // 2, counting cyan pixels, then divides by the number of rows walked.
        for (int y = rc.top + t.aFront[0].y + 1; y < rc.top + t.aFront[2].y; ++y) ink += IsCyanInk(shot.pixelColor(x, y));
        return static_cast<double>(ink) / (t.aFront[2].y - t.aFront[0].y - 1);
    };
    // The 0.08 tolerance allows for edge pixels; the disabled meter has to show no ink at all.
    EXPECT_NEAR(ink_share(9010), 0.5, 0.08) << "a level of 50 fills about half the tank";
    EXPECT_NEAR(ink_share(9011), 1.0, 0.08);
    EXPECT_NEAR(ink_share(9012), 0.1, 0.08);
    EXPECT_NEAR(ink_share(9015), 0.0, 0.001) << "a disabled meter shows no level";
    EXPECT_NEAR(ink_share(9021), 0.35, 0.08);
    // Above the tank a transparent meter lets the dialog show through; an opaque one keeps 0x808000.
    const auto corner = [&](int id) {
        const ui::Rect rc = ui::get_window_rect(ui::get_dlg_item(h, id)).value();
        return shot.pixelColor(rc.left + 1, rc.top + 1);
    };
    EXPECT_NE(corner(9010), QColor(0x00, 0x80, 0x80));
    EXPECT_EQ(corner(9021), QColor(0x00, 0x80, 0x80));

    // Another process posts command 3 (slot 1 empty, error mark) to meter 9017.
    const ui::Hwnd hMeter = ui::get_dlg_item(h, 9017);
    // Level 5 comes from command 2 at setup and must still be there before the peer posts.
    ASSERT_EQ(GetInkMeterInfo(hMeter)->aLevel[0], 5);
    // The helper posts WM_USER with command 3 and lParam 0 to the meter's handle, which is passed
    // as a number; command 3 needs no block.
    ChildProcess poster({helper_path("ui_peer"), "post", std::to_string(hMeter), std::to_string(ui::WM_USER), "3", "0"});
    // The posted message is handled only while this thread pumps, and a style of 3 shows that it
    // arrived.
    ASSERT_TRUE(pump_until([&] { return GetInkMeterInfo(hMeter)->iStyle == 3; }, kWaitMs));
    EXPECT_EQ(poster.wait_exit(kWaitMs), 0);
    EXPECT_EQ(GetInkMeterInfo(hMeter)->aLevel[0], 0);
    EXPECT_EQ(GetInkMeterInfo(hMeter)->iStyle, 3);
    EXPECT_TRUE(am::save_screenshot(h, png.parent_path() / "meter_gallery_after_post.png"));
    ui::destroy_window(h);
}

// The status window sends every meter its commands again with each status. Only a meter whose
// state differs from what it drew once the commands are in draws again, whatever states the
// commands passed through; the repaint command always draws.
TEST(MeterGallery, OnlyAMeterThatChangedDrawsAgain) {
    RegisterOnce();
    const auto tmpl = Module().dialog(kGallery);
    ASSERT_TRUE(tmpl.has_value()) << Module().error();
    int paints = 0;
    ui::DialogParams params;
    // Counts every WM_PAINT the dialog procedure sees; each step only asks whether any arrived.
    params.proc = [&paints](ui::Hwnd, ui::Uint m, ui::WParam, ui::LParam) -> ui::LResult {
        if (m == ui::WM_PAINT) ++paints;
        return 0;
    };
    const ui::Hwnd h = ui::create_dialog(*tmpl, params);
    ASSERT_NE(h, 0u);
    Isometric(h, 9010, 50);
    // Waits for the first paint so that the initial draw is not charged to the first step.
    ASSERT_TRUE(pump_until([&] { return ui::is_window_visible(h) && paints > 0; }, kWaitMs));
    pump_until([] { return false; }, 200);
    struct Step {
        const char* what;
        std::vector<std::pair<int, int>> commands;  // command and level
        bool bDraws;
    };
    // The steps run in order on one meter, each against the state the step before left. In the
    // fourth step, level 60 switches the style to 22 and the warning switches it back to 23, so
    // the meter ends as it was drawn and does not draw again.
    const Step steps[] = {
        {"the same level", {{IMC_ISO_LEVEL, 50}}, false},
        {"another level", {{IMC_ISO_LEVEL, 60}}, true},
        {"the level with the warning", {{IMC_ISO_LEVEL, 60}, {IMC_ISO_WARNING, 60}}, true},
        {"the level and the warning again", {{IMC_ISO_LEVEL, 60}, {IMC_ISO_WARNING, 60}}, false},
        {"the repaint command", {{IMC_ONE_REPAINT, 0}}, true},
        {"the repaint command again", {{IMC_ONE_REPAINT, 0}}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        paints = 0;
        for (const auto& [iCommand, iLevel] : step.commands) ASSERT_TRUE(Command(h, 9010, iCommand, 2, {iLevel}, 1));
        // 300 ms lets any paint a command caused reach the procedure before the count is read.
        pump_until([] { return false; }, 300);
        EXPECT_EQ(paints > 0, step.bDraws);
    }
    // The last command handled becomes the style.
    EXPECT_EQ(GetInkMeterInfo(ui::get_dlg_item(h, 9010))->iStyle, IMC_ONE_REPAINT);
    ui::destroy_window(h);
}

}  // namespace
}  // namespace vqr::test
