// Dialogs from templates, read and driven through the automation interface, in this process
// and in a real second process; message boxes; screenshots.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <filesystem>
#include <limits>
#include <map>
#include <thread>

#include "platform/core/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "tests/platform/ui/sample_dialog.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;
using ui::Hwnd;
using ui::LResult;

// Upper bound in milliseconds for every wait here: window searches, pump_until and the child's
// exit.
constexpr int kWaitMs = 10000;

// This test process's id, which is the default owner whose top-level windows are searched.
const std::uint32_t kSelf = platform::current_process_id();

// Registers the gauge class before any dialog is built, because the template has a control of that
// class. The image callback answers only for kPictureId, with a 24×24 PNG in kPictureColour, and
// answers nullopt for every other id.
ui::DialogParams sample_params(ui::WindowProc proc) {
    sample::register_gauge_class();
    ui::DialogParams params;
    params.proc = std::move(proc);
    params.images = [](int id) -> std::optional<std::string> {
        if (id != sample::kPictureId) return std::nullopt;
        return sample::png_of(24, 24, sample::kPictureColour);
    };
    return params;
}

// Fills the controls the way a dialog procedure does at WM_INITDIALOG.
void fill_sample(Hwnd h) {
    ui::set_progress_range(ui::get_dlg_item(h, sample::kProgress), 0, 200);
    ui::set_progress_pos(ui::get_dlg_item(h, sample::kProgress), 80);
    ui::set_rich_text(ui::get_dlg_item(h, sample::kRich), "<b>Ink</b> low");
    const Hwnd list = ui::get_dlg_item(h, sample::kList);
    ui::list_set_checkboxes(list, true);
    ui::list_insert_item(list, 0, "Cyan");
    // Index 99 is past the end of a one-item list. The next test reads two items with "Magenta" at
    // index 1, so an out-of-range insert appends.
    ui::list_insert_item(list, 99, "Magenta");
    ui::list_set_check(list, 1, true);
}

// Waits (off the UI thread) for a top-level window of this process.
std::optional<am::WindowInfo> wait_for_window(const std::function<bool(const am::WindowInfo&)>& match, std::uint32_t pid = kSelf) {
    // When several windows match, the last one in the listing is kept. If none appears within
    // kWaitMs, the result is nullopt.
    std::optional<am::WindowInfo> found;
    wait_until([&] {
        for (const am::WindowInfo& w : am::top_level_windows(pid)) {
            if (match(w)) found = w;
        }
        return found.has_value();
    }, kWaitMs);
    return found;
}

// dialog_box runs the modal loop on this thread while the driver thread finds the window through
// automation, reads it, clicks and finally presses OK.
TEST(UiDialog, EveryControlClassReadsBackAndClicksBecomeCommands) {
    std::vector<std::pair<int, int>> commands;  // (id, notification)
    Hwnd dialog = 0;
    auto params = sample_params([&](Hwnd h, ui::Uint m, ui::WParam w, ui::LParam) -> LResult {
        if (m == ui::WM_INITDIALOG) {
            dialog = h;
            fill_sample(h);
            return 1;
        }
        if (m != ui::WM_COMMAND) return 0;
        commands.emplace_back(ui::loword(w), ui::hiword(w));
        // The value passed to end_dialog becomes dialog_box's return value, which is checked as
        // 4321 below.
        if (ui::loword(w) == ui::IDOK) ui::end_dialog(h, 4321);
        return 1;
    });

    std::vector<am::ControlInfo> before, after;
    std::optional<am::WindowInfo> window;
    // These start as true so that a driver which never gets to click still fails the EXPECT_FALSE
    // checks.
    bool hidden_click = true, disabled_click = true;
    std::thread driver([&] {
        window = wait_for_window([](const am::WindowInfo& w) { return w.templateId == sample::kTemplateId && w.visible; });
        if (!window) return;
        before = am::controls(window->hwnd);
        hidden_click = am::click(window->hwnd, sample::kHidden);
        disabled_click = am::click(window->hwnd, sample::kDisabled);
        am::click(window->hwnd, sample::kCheck);
        am::click(window->hwnd, sample::kManualCheck);
        // The read waits until the automatic check box shows checked, so that after does not
        // capture a state the click has not reached yet.
        wait_until([&] { return am::control(window->hwnd, sample::kCheck)->checked == ui::BST_CHECKED; }, kWaitMs);
        after = am::controls(window->hwnd);
        am::click(window->hwnd, ui::IDOK);
    });
    // Blocks until the procedure calls end_dialog on IDOK.
    const LResult result = ui::dialog_box(sample::dialog_template(), params);
    driver.join();

    EXPECT_EQ(result, 4321);
    EXPECT_FALSE(ui::is_window(dialog));
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->caption, "Sample status");
    EXPECT_EQ(window->kind, am::Kind::dialog);
    EXPECT_FALSE(hidden_click);
    EXPECT_FALSE(disabled_click);

    struct Expect {
        int id;
        const char* className;
        const char* text;
        bool visible;
        bool enabled;
    };
    // Listed in template order, so index 2 is kCheck and index 12 is kManualCheck, which are the
    // indices checked in after. The rich edit reads back "Ink low" with the <b> markup removed.
    const Expect expected[] = {
        {sample::kText, "STATIC", "&Printer is ready", true, true},
        {sample::kPicture, "STATIC", "", true, true},
        {sample::kCheck, "BUTTON", "Show &alerts", true, true},
        {sample::kGroup, "BUTTON", "Ink", true, true},
        {sample::kProgress, "msctls_progress32", "", true, true},
        {sample::kGauge, sample::kGaugeClass, "gauge", true, true},
        {sample::kMultiLine, "EDIT", "line one\nline two", true, true},
        {sample::kRich, "RichEdit20W", "Ink low", true, true},
        {sample::kList, "SysListView32", "", true, true},
        {sample::kOwnerDraw, "BUTTON", "", true, true},
        {sample::kHidden, "BUTTON", "Hidden", false, true},
        {sample::kDisabled, "BUTTON", "Disabled", true, false},
        {sample::kManualCheck, "BUTTON", "Manual", true, true},
        {ui::IDOK, "BUTTON", "OK", true, true},
        {ui::IDCANCEL, "BUTTON", "Cancel", true, true},
    };
    ASSERT_EQ(before.size(), std::size(expected));
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(before[i].id, expected[i].id) << "controls come in template order";
        EXPECT_EQ(before[i].className, expected[i].className);
        EXPECT_EQ(before[i].text, expected[i].text);
        EXPECT_EQ(before[i].visible, expected[i].visible);
        EXPECT_EQ(before[i].enabled, expected[i].enabled);
        EXPECT_EQ(before[i].checked, ui::BST_UNCHECKED);
    }
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[2].checked, ui::BST_CHECKED) << "an automatic check box checks itself";
    EXPECT_EQ(after[12].checked, ui::BST_UNCHECKED) << "a plain check box leaves it to the program";
    const std::vector<std::pair<int, int>> wanted = {
        {sample::kCheck, ui::BN_CLICKED}, {sample::kManualCheck, ui::BN_CLICKED}, {ui::IDOK, ui::BN_CLICKED}};
    EXPECT_EQ(commands, wanted);
}

TEST(UiDialog, ControlOperationsChangeWhatAutomationReads) {
    // Modeless, with no procedure. The result is checked before anything else uses the handle.
    const Hwnd h = ui::create_dialog(sample::dialog_template(), sample_params({}));
    ASSERT_NE(h, 0u);
    EXPECT_FALSE(ui::is_window_visible(h)) << "no WS_VISIBLE in the template";
    // The false result is the window's earlier visibility, which matches the hidden template. The
    // same applies to kHidden below.
    EXPECT_FALSE(ui::show_window(h, ui::SW_SHOWNA));
    fill_sample(h);
    const Hwnd list = ui::get_dlg_item(h, sample::kList);
    EXPECT_EQ(ui::list_item_count(list), 2);
    EXPECT_EQ(ui::list_item_text(list, 1), "Magenta");
    EXPECT_FALSE(ui::list_get_check(list, 0));
    EXPECT_TRUE(ui::list_get_check(list, 1));
    // The list holds only two items, so index 5 is refused.
    EXPECT_FALSE(ui::list_set_check(list, 5, true));
    EXPECT_EQ(ui::get_progress_pos(ui::get_dlg_item(h, sample::kProgress)), 80);
    // The call succeeds, but the position is limited to the 0..200 range set in fill_sample.
    EXPECT_TRUE(ui::set_progress_pos(ui::get_dlg_item(h, sample::kProgress), 500));
    EXPECT_EQ(ui::get_progress_pos(ui::get_dlg_item(h, sample::kProgress)), 200) << "clamped to the range";

    EXPECT_TRUE(ui::check_dlg_button(h, sample::kManualCheck, ui::BST_INDETERMINATE));
    EXPECT_TRUE(ui::set_window_text(ui::get_dlg_item(h, sample::kText), "Paper &out"));
    EXPECT_FALSE(ui::show_window(ui::get_dlg_item(h, sample::kHidden), ui::SW_SHOWNA));
    EXPECT_TRUE(ui::enable_window(ui::get_dlg_item(h, sample::kDisabled), true));
    EXPECT_FALSE(ui::check_dlg_button(h, ui::IDOK, ui::BST_CHECKED)) << "a push button has no check state";
    EXPECT_TRUE(ui::set_window_text(h, "Renamed"));

    // A control that is not found reads as a default ControlInfo, so the checks below fail instead
    // of crashing.
    const auto read = [&](int id) { return am::control(h, id).value_or(am::ControlInfo{}); };
    EXPECT_EQ(read(sample::kManualCheck).checked, ui::BST_INDETERMINATE);
    EXPECT_EQ(read(sample::kText).text, "Paper &out");
    EXPECT_TRUE(read(sample::kHidden).visible);
    EXPECT_TRUE(read(sample::kDisabled).enabled);
    // Looks the window up by its new caption here, and by a template id that no window has on the
    // next line.
    EXPECT_EQ(am::find_window(kSelf, "Renamed").value_or(am::WindowInfo{}).hwnd, h);
    EXPECT_FALSE(am::find_window(kSelf, sample::kTemplateId + 1).has_value());

    const ui::Rect area = ui::screen_work_area();
    EXPECT_GT(area.width(), 0);
    EXPECT_TRUE(ui::center_window(h));
    const auto rect = ui::get_window_rect(h);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->width(), ui::dlu_to_px_x(240));
    EXPECT_EQ(rect->height(), ui::dlu_to_px_y(200));
    // Compares doubled centres, so a difference of 2 allows one pixel of rounding when centring.
    EXPECT_LE(std::abs((rect->left + rect->right) - (area.left + area.right)), 2);
    EXPECT_TRUE(ui::move_window(ui::get_dlg_item(h, ui::IDOK), ui::Rect{10, 20, 70, 40}));
    EXPECT_EQ(ui::get_window_rect(ui::get_dlg_item(h, ui::IDOK)), (ui::Rect{10, 20, 70, 40}));
    EXPECT_TRUE(ui::destroy_window(h));
    // After destroy_window, looking up a child gives 0.
    EXPECT_EQ(ui::get_dlg_item(h, ui::IDOK), 0u) << "controls go with their dialog";
}

// The cases follow x = dlu·3/2 and y = dlu·13/8, with the fraction dropped and results pinned to
// the int range. For example, kMax/2 = 1073741823 gives 1610612734 across and 1744830462 down.
// 1321528399 gives 1982292598 across, but 2147483648 down, which is pinned to kMax.
TEST(UiDialog, DialogUnitsBecomePixelsWithoutOverflow) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        int dlu, x, y;
    } cases[] = {
        {0, 0, 0},
        {8, 12, 13},
        {-8, -12, -13},
        {240, 360, 390},
        {kMax / 2, 1610612734, 1744830462},
        {kMax, kMax, kMax},
        {kMin / 2, -1610612736, -1744830464},
        {kMin, kMin, kMin},
        {1321528399, 1982292598, kMax},  // fits across, not down
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::dlu_to_px_x(c.dlu), c.x) << c.dlu;
        EXPECT_EQ(ui::dlu_to_px_y(c.dlu), c.y) << c.dlu;
    }
}

TEST(UiDialog, AnUnknownControlClassRefusesTheDialog) {
    auto tmpl = sample::dialog_template();
    // The added control's class is not registered, which makes the whole template unusable.
    tmpl.controls.push_back({120, "NoSuchClass", "", 0, 0, 10, 10, platform::res::WS_CHILD | platform::res::WS_VISIBLE});
    EXPECT_EQ(ui::create_dialog(tmpl, sample_params({})), 0u);
    // The two calls report the failure differently: create_dialog returns 0 and dialog_box returns
    // -1.
    EXPECT_EQ(ui::dialog_box(tmpl, sample_params({})), -1);
    EXPECT_TRUE(am::top_level_windows(kSelf).empty()) << "nothing half-made is left";
}

TEST(UiDialog, ScreenshotShowsOwnPaintingOwnerDrawnButtonsAndPictures) {
    int drawn = 0;
    // Paints only the owner-drawn button, whose id arrives in wParam with a DrawItem in lParam.
    // The count shows that painting actually ran before the screenshot.
    auto params = sample_params([&](Hwnd, ui::Uint m, ui::WParam w, ui::LParam l) -> LResult {
        if (m != ui::WM_DRAWITEM || w != sample::kOwnerDraw) return 0;
        const auto* item = reinterpret_cast<const ui::DrawItem*>(l);
        item->painter->fill_rect(item->rcItem, sample::kOwnerDrawColour);
        ++drawn;
        return 1;
    });
    auto tmpl = sample::dialog_template();
    // The template has no WS_VISIBLE, so it is added here, and pump_until runs messages until the
    // dialog is shown.
    tmpl.style |= platform::res::WS_VISIBLE;
    const Hwnd h = ui::create_dialog(tmpl, params);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(pump_until([&] { return ui::is_window_visible(h); }, kWaitMs));

    const std::filesystem::path dir = VQR_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::filesystem::path png = dir / "sample_dialog.png";
    std::filesystem::remove(png);
    ASSERT_TRUE(am::save_screenshot(h, png));
    EXPECT_GT(drawn, 0);
    QImage shot;
    ASSERT_TRUE(shot.load(QString::fromStdString(png.string())));
    EXPECT_EQ(shot.width(), ui::dlu_to_px_x(240));

    struct Spot {
        int id;
        ui::ColorRef colour;
    };
    for (const Spot& s : {Spot{sample::kGauge, sample::kGaugeColour}, Spot{sample::kOwnerDraw, sample::kOwnerDrawColour},
                          Spot{sample::kPicture, sample::kPictureColour}}) {
        SCOPED_TRACE(s.id);
        const ui::Rect r = ui::get_window_rect(ui::get_dlg_item(h, s.id)).value();
        // Samples a pixel 6 px in from the control's left edge, at half its height, to avoid its
        // border.
        const QColor c = shot.pixelColor(r.left + 6, r.top + r.height() / 2);
        EXPECT_EQ(ui::rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue())), s.colour);
    }
    EXPECT_TRUE(ui::destroy_window(h));
}

TEST(UiDialog, CloseAndEscapeCancelUnlessTheProcedureDecides) {
    struct Case {
        const char* what;
        std::function<void(Hwnd)> act;  // runs off the UI thread
        LResult result;
    };
    const Case cases[] = {
        {"close box", [](Hwnd h) { am::close_window(h); }, ui::IDCANCEL},
        {"cancel button", [](Hwnd h) { am::click(h, ui::IDCANCEL); }, ui::IDCANCEL},
        {"ok button", [](Hwnd h) { am::click(h, ui::IDOK); }, ui::IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the dialog with the command id. The expected results show that the close box
        // arrives as IDCANCEL.
        auto params = sample_params([](Hwnd h, ui::Uint m, ui::WParam w, ui::LParam) -> LResult {
            if (m != ui::WM_COMMAND) return 0;
            ui::end_dialog(h, ui::loword(w));
            return 1;
        });
        std::thread driver([&] {
            if (auto w = wait_for_window([](const am::WindowInfo& i) { return i.templateId == sample::kTemplateId && i.visible; })) c.act(w->hwnd);
        });
        EXPECT_EQ(ui::dialog_box(sample::dialog_template(), params), c.result);
        driver.join();
    }
}

TEST(UiDialog, MessageBoxesAnswerWithTheButtonPressed) {
    struct Case {
        ui::Uint type;
        int press;
    };
    const Case cases[] = {
        {ui::MB_OK | ui::MB_ICONINFORMATION, ui::IDOK}, {ui::MB_OKCANCEL, ui::IDCANCEL},
        {ui::MB_YESNO | ui::MB_ICONQUESTION, ui::IDNO}, {ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON2, ui::IDYES},
        {ui::MB_RETRYCANCEL | ui::MB_ICONWARNING, ui::IDRETRY}, {ui::MB_ABORTRETRYIGNORE | ui::MB_ICONERROR, ui::IDIGNORE},
    };
    // One owner window serves every case. Each box must disable it while open and enable it again
    // after.
    Recorder owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        bool wrong_button = true;
        std::string text;
        bool owner_enabled = true;
        std::thread driver([&] {
            auto box = wait_for_window([](const am::WindowInfo& w) { return w.kind == am::Kind::message_box && w.caption == "Question"; });
            if (!box) return;
            text = box->text;
            // Reads the first listed top-level window of this process while the box is up, which
            // is expected to be the owner.
            owner_enabled = am::top_level_windows(kSelf).front().enabled;
            const bool has_abort = (c.type & ui::MB_TYPEMASK) == ui::MB_ABORTRETRYIGNORE;
            // IDABORT exists only in the abort-retry-ignore type, and IDYES is missing from it.
            // Either choice is a button the box lacks, so answering with it must return false and
            // leave the box open for the real press.
            wrong_button = am::answer_message_box(box->hwnd, has_abort ? ui::IDYES : ui::IDABORT);
            am::answer_message_box(box->hwnd, c.press);
        });
        EXPECT_EQ(ui::message_box(owner.hwnd, "Out of paper?", "Question", c.type), c.press);
        driver.join();
        EXPECT_EQ(text, "Out of paper?");
        EXPECT_FALSE(wrong_button);
        EXPECT_FALSE(owner_enabled) << "the owner is disabled while the box is up";
        EXPECT_TRUE(ui::is_window_enabled(owner.hwnd));
    }
    // 0xE is not a known box type, so no box is shown and the call returns 0.
    EXPECT_EQ(ui::message_box(owner.hwnd, "x", "y", 0xE), 0) << "unknown box type";
}

// The buttons carry the system's labels in the user's language; English where it is no German.
TEST(UiDialog, MessageBoxButtonsSpeakTheUsersLanguage) {
    struct Case {
        const char* lang;
        std::map<int, std::string> labels;  // by answer
    };
    const Case cases[] = {
        {"de_DE.UTF-8", {{ui::IDYES, "&Ja"}, {ui::IDNO, "&Nein"}, {ui::IDCANCEL, "Abbrechen"}}},
        {"fr_FR.UTF-8", {{ui::IDYES, "&Yes"}, {ui::IDNO, "&No"}, {ui::IDCANCEL, "Cancel"}}},
    };
    Recorder owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The locale is set for this case alone. The labels below come from that locale, with
        // French falling back to English.
        const ScopedLocale locale(c.lang);
        std::map<int, std::string> labels;
        std::thread driver([&] {
            auto box = wait_for_window([](const am::WindowInfo& w) { return w.kind == am::Kind::message_box; });
            if (!box) return;
            // Button labels are keyed by control id, which is the answer each button gives.
            for (const am::ControlInfo& b : am::controls(box->hwnd)) labels[b.id] = b.text;
            am::answer_message_box(box->hwnd, ui::IDCANCEL);
        });
        EXPECT_EQ(ui::message_box(owner.hwnd, "Stop printing?", "Question", ui::MB_YESNOCANCEL), ui::IDCANCEL);
        driver.join();
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(UiDialog, AnotherProcessIsDrivenThroughItsSocket) {
    // Starts the ui_peer helper in its dialog mode. All windows below are looked up by that
    // child's pid instead of kSelf.
    ChildProcess child({helper_path("ui_peer"), "dialog"});
    const auto pid = static_cast<std::uint32_t>(child.pid());
    const auto dialog = wait_for_window([](const am::WindowInfo& w) { return w.templateId == sample::kTemplateId && w.visible; }, pid);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(ui::window_process_id(dialog->hwnd), pid);
    EXPECT_EQ(am::control(dialog->hwnd, sample::kText).value_or(am::ControlInfo{}).text, "&Printer is ready");

    const std::filesystem::path png = std::filesystem::path(VQR_SCREENSHOT_DIR) / "peer_dialog.png";
    std::filesystem::create_directories(png.parent_path());
    std::filesystem::remove(png);
    ASSERT_TRUE(am::save_screenshot(dialog->hwnd, png));
    EXPECT_TRUE(QImage(QString::fromStdString(png.string())).width() > 0);

    // In the child, OK opens a "Confirm" box. The answer given to it becomes the child's exit
    // code, and once it exits the child has no windows left.
    ASSERT_TRUE(am::click(dialog->hwnd, ui::IDOK));
    const auto box = wait_for_window([](const am::WindowInfo& w) { return w.kind == am::Kind::message_box; }, pid);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, "Confirm");
    EXPECT_EQ(box->text, "Really?");
    ASSERT_TRUE(am::answer_message_box(box->hwnd, ui::IDYES));
    EXPECT_EQ(child.wait_exit(kWaitMs), ui::IDYES);
    EXPECT_FALSE(ui::is_window(dialog->hwnd));
    EXPECT_TRUE(am::top_level_windows(pid).empty());
}

}  // namespace
}  // namespace vqr::test
