// The trouble-shooting viewer on the language modules' data resources, paged through automation
// from another thread while the viewer runs modally on the test's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/status_window/actions/troubleshoot_pages.h"
#include "platform/core/clock.h"
#include "platform/resource/module.h"
#include "platform/ui/automation.h"
#include "resources/include/window_ids.h"
#include "status/printer_status.h"
#include "status_window/detail/trouble_shoot_dlg.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;

// The limit for each wait on the viewer's window or on a page state.
constexpr int kWaitMs = 10000;

// Function-local statics load each module once and share it across tests; any name other than "en"
// gets the German module.
const platform::res::ResourceModule& Module(const char* file) {
    static const platform::res::ResourceModule en(lib_dir() / "libvqrres_en.so");
    static const platform::res::ResourceModule de(lib_dir() / "libvqrres_de.so");
    return std::string_view(file) == "en" ? en : de;
}

// What the viewer shows of one page.
struct Seen {
    std::string text;
    bool bBackEnabled = false;
    bool bNextShown = false;
    bool bNextEnabled = false;
    bool bOkShown = false;
    bool bMoreShown = false;
    bool bPicture = false;
    // The defaulted comparison covers every field, so a page matches only when its whole visible
    // state matches.
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets gtest print both the page shown and the page wanted when they differ.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << '"' << s.text << "\" back " << s.bBackEnabled << " next " << s.bNextShown << '/' << s.bNextEnabled << " ok "
              << s.bOkShown << " more " << s.bMoreShown << " picture " << s.bPicture;
}

Seen Read(Hwnd hDlg) {
    Seen s;
    for (const am::ControlInfo& c : am::controls(hDlg)) {
        // The picture is found by its window class rather than an id. OK and More count only when
        // both visible and enabled, while Next keeps the two apart because a More page shows a
        // disabled Next.
        if (c.className == ANIMATE_PICTURE_CLASS) s.bPicture = c.visible;
        else if (c.id == IDC_TS_TEXT) s.text = c.text;
        else if (c.id == IDC_TS_BACK) s.bBackEnabled = c.enabled;
        else if (c.id == IDC_TS_NEXT) s.bNextShown = c.visible, s.bNextEnabled = c.enabled;
        else if (c.id == ui::IDOK) s.bOkShown = c.visible && c.enabled;
        else if (c.id == IDC_TS_MORE) s.bMoreShown = c.visible && c.enabled;
    }
    return s;
}

// Runs the viewer on this thread while `drive` works on its window from another; the end code.
LResult RunViewer(std::string_view data, const platform::res::ResourceModule& module,
                  const std::function<void(const am::WindowInfo&)>& drive) {
    std::optional<am::WindowInfo> w;
    // DoModal blocks this thread until the dialog ends, so the clicks must come from a second
    // thread. It waits until the viewer's window in this process is visible before driving it, and
    // does nothing if the window never appears.
    std::thread driver([&] {
        if (!wait_until([&] { return (w = am::find_window(platform::current_process_id(), IDD_TROUBLE_VIEWER)).has_value() && w->visible; },
                        kWaitMs))
            return;
        drive(*w);
    });
    CTroubleShootDlg dlg(0, data, &module);
    const LResult result = dlg.DoModal();
    // The join comes after DoModal returns, so both the driver's lambda and `w` outlive the
    // thread's use of them.
    driver.join();
    return result;
}

// Waits until the viewer shows `want`, or fails with what it shows.
void ExpectPage(Hwnd hDlg, const Seen& want) {
    Seen last;
    // Polls until the whole page matches; `last` keeps the final snapshot for the failure message.
    const bool bShown = wait_until([&] { return (last = Read(hDlg)) == want; }, kWaitMs);
    EXPECT_TRUE(bShown) << "shows " << last << "\nwanted " << want;
}

TEST(TroubleViewer, PagesThroughTheEnglishResourceAndEndsWithOk) {
    const platform::res::ResourceModule& module = Module("en");
    const auto data = module.data(platform::res::ResourceType::RcData, IDR_TROUBLESHOOT_BASE);
    ASSERT_TRUE(data);
    std::string caption;
    const LResult result = RunViewer(*data, module, [&](const am::WindowInfo& w) {
        caption = w.caption;
        // The first page has a picture, Next and no Back. The third swaps Next for OK. Going back
        // and forward again returns to the same states.
        ExpectPage(w.hwnd, {module.string(11100), false, true, true, false, false, true});
        am::click(w.hwnd, IDC_TS_NEXT);
        ExpectPage(w.hwnd, {module.string(11101), true, true, true, false, false, true});
        am::click(w.hwnd, IDC_TS_NEXT);
        ExpectPage(w.hwnd, {module.string(11102), true, false, false, true, false, true});
        std::filesystem::create_directories(VQR_SCREENSHOT_DIR);
        EXPECT_TRUE(am::save_screenshot(w.hwnd, std::filesystem::path(VQR_SCREENSHOT_DIR) / "trouble_viewer.png"));
        am::click(w.hwnd, IDC_TS_BACK);
        ExpectPage(w.hwnd, {module.string(11101), true, true, true, false, false, true});
        am::click(w.hwnd, IDC_TS_NEXT);
        ExpectPage(w.hwnd, {module.string(11102), true, false, false, true, false, true});
        am::click(w.hwnd, ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    // The caption comes from the resource's title rather than from a page.
    EXPECT_EQ(caption, "Solving a printer error");
}


TEST(TroubleViewer, PictureLessPageWithoutNextOrOkAndMoreHelpEndingIt) {
    const platform::res::ResourceModule& module = Module("de");
    // Hand-built data read against the German module: the second page has no frames, so it shows
    // no picture, and its BACK | MORE flags give a disabled Next and a More button.
    const std::string data = std::string("\x02\x00", 2) + Page(11110, 3, IDB_PRINTING1, TSPAGE_NEXT) +
                             Page(11111, 0, 0, TSPAGE_BACK | TSPAGE_MORE) + "Hilfe" + '\0';
    std::string caption;
    const LResult result = RunViewer(data, module, [&](const am::WindowInfo& w) {
        caption = w.caption;
        ExpectPage(w.hwnd, {module.string(11110), false, true, true, false, false, true});
        am::click(w.hwnd, IDC_TS_NEXT);
        ExpectPage(w.hwnd, {module.string(11111), true, true, false, false, true, false});
        am::click(w.hwnd, IDC_TS_MORE);
    });
    // More ends the dialog with its own control id rather than IDOK, and the data's title "Hilfe"
    // becomes the caption.
    EXPECT_EQ(result, IDC_TS_MORE);
    EXPECT_EQ(caption, "Hilfe");
}

TEST(TroubleViewer, UnreadableResourceEndsTheViewerAtOnce) {
    // Both empty data and a page count of three followed by only one page fail to read, so DoModal
    // returns IDCANCEL with no driver thread.
    for (const std::string& data : {std::string(), std::string("\x03\x00", 2) + Page(11100, 1, IDB_PRINTING1, TSPAGE_OK)}) {
        CTroubleShootDlg dlg(0, data, &Module("en"));
        EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    }
}

}  // namespace
}  // namespace vqr::test
