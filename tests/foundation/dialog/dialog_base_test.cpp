// The dialog bases run real templates of the English resource module: modal and loop runs, the
// pre-translate hook, owner disabling, -1 for what cannot run; the substitute font; the
// animated picture.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/dialog/animate_picture.h"
#include "foundation/dialog/dialog_base.h"
#include "platform/core/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;
namespace res = platform::res;

// Upper bound in milliseconds for waiting on the dialog and on animation frames.
constexpr int kWaitMs = 10000;
constexpr int kTemplate = 104;
// kCounted should reach DialogProc, kSwallowed is held back by CLoopProbe's PreTranslateMessage,
// and kDestroyYourself makes DialogProc destroy its own window.
constexpr ui::Uint kCounted = ui::WM_USER + 1;
constexpr ui::Uint kSwallowed = ui::WM_USER + 2;
constexpr ui::Uint kDestroyYourself = ui::WM_USER + 3;
// Limits window lookups to this process.
const std::uint32_t kSelf = platform::current_process_id();

const res::ResourceModule& Module() {
    // A function-local static loads the module on first use and shares it among all tests.
    static const res::ResourceModule module(lib_dir() / "libvqrres_en.so");
    return module;
}

// Waits off the UI thread for the dialog of the template.
std::optional<am::WindowInfo> WaitForDialog(int iTemplate) {
    std::optional<am::WindowInfo> found;
    // Polls until a visible window of the template exists or kWaitMs pass; on timeout the last
    // lookup is returned, which may be empty, and callers only check that it is present.
    wait_until([&] { return (found = am::find_window(kSelf, iTemplate)).has_value() && found->visible; }, kWaitMs);
    return found;
}

// A dialog that records what the bases hand it and ends with 77 on OK.
template <class Base>
class CProbeDlg : public Base {
public:
    using Base::Base;

    void GetControlHandles(Hwnd hWnd) override { m_hFetchedFor = hWnd; }
    LResult DialogProc(Uint uMsg, WParam wParam, LParam) override {
        m_aSeen.push_back(uMsg);
        if (uMsg == ui::WM_INITDIALOG) {
            // Records whether the base has already mapped the handle to this object by the time
            // the dialog's own init runs, and where the window stands then.
            m_bAttached = CDialogBase::FromHandle(this->m_hWnd) == this;
            m_rcAtInit = ui::get_window_rect(this->m_hWnd).value_or(ui::Rect{});
            // Showing without activation makes the window visible, which WaitForDialog waits for.
            ui::show_window(this->m_hWnd, ui::SW_SHOWNA);
            return 1;
        }
        if (uMsg == kDestroyYourself) ui::destroy_window(this->m_hWnd);
        if (uMsg == ui::WM_COMMAND && ui::loword(wParam) == ui::IDOK) this->EndDialog(77);
        return 0;
    }
    Hwnd m_hFetchedFor = 0;
    bool m_bAttached = false;
    ui::Rect m_rcAtInit;
    std::vector<Uint> m_aSeen;
};

// The loop base also hands it every message of the loop first.
class CLoopProbe : public CProbeDlg<CLoopDialogBase> {
public:
    using CProbeDlg::CProbeDlg;
    // Returning true keeps kSwallowed from the dialog; every other message goes on to DialogProc.
    bool PreTranslateMessage(Msg& msg) override {
        m_aPreTranslated.push_back(msg.message);
        return msg.message == kSwallowed;
    }

    std::vector<Uint> m_aPreTranslated;
};

bool Seen(const std::vector<Uint>& a, Uint m) { return std::find(a.begin(), a.end(), m) != a.end(); }

TEST(DialogBase, AModalRunAttachesFetchesCentresAndEndsWithTheCode) {
    ASSERT_TRUE(Module().is_loaded()) << Module().error();
    Recorder owner;
    CProbeDlg<CDialogBase> dlg(kTemplate, owner.hwnd, &Module());
    bool owner_enabled = true;
    std::thread driver([&] {
        const auto w = WaitForDialog(kTemplate);
        if (!w) return;
        // Read on the driver thread while DoModal still runs, so it captures the owner's state
        // during the run; afterwards the owner must be enabled again.
        owner_enabled = am::top_level_windows(kSelf).front().enabled;
        am::click(w->hwnd, ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), 77);
    driver.join();
    EXPECT_NE(dlg.m_hFetchedFor, 0u);
    EXPECT_TRUE(dlg.m_bAttached);
    EXPECT_FALSE(owner_enabled);
    EXPECT_TRUE(ui::is_window_enabled(owner.hwnd));
    const ui::Rect area = ui::screen_work_area();
    // Compares doubled horizontal centres, left + right of dialog and work area, so a tolerance of
    // 2 allows one pixel of offset.
    EXPECT_LE(std::abs((dlg.m_rcAtInit.left + dlg.m_rcAtInit.right) - (area.left + area.right)), 2) << "centred before the dialog's own init";
    // Once DoModal returns, the window is destroyed and GetSafeHwnd gives 0.
    EXPECT_FALSE(ui::is_window(dlg.m_hFetchedFor));
    EXPECT_EQ(dlg.GetSafeHwnd(), 0u);
}

TEST(DialogBase, ALoopRunPreTranslatesDisablesTheOwnerAndAnswersTheQuitCode) {
    Recorder owner;
    // The dialog gets no module and uses the one set here; it is reset afterwards so the no-module
    // case below finds none.
    SetResourceModule(&Module());
    CLoopProbe dlg(kTemplate, owner.hwnd);  // the process's resource module
    bool owner_enabled = true;
    std::thread driver([&] {
        const auto w = WaitForDialog(kTemplate);
        if (!w) return;
        owner_enabled = am::top_level_windows(kSelf).front().enabled;
        // Both messages pass through PreTranslateMessage before the OK click ends the loop.
        ui::post_message(w->hwnd, kSwallowed, 0, 0);
        ui::post_message(w->hwnd, kCounted, 0, 0);
        am::click(w->hwnd, ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), 77);
    driver.join();
    SetResourceModule(nullptr);
    EXPECT_FALSE(owner_enabled);
    EXPECT_TRUE(ui::is_window_enabled(owner.hwnd));
    EXPECT_TRUE(Seen(dlg.m_aPreTranslated, kSwallowed));
    EXPECT_TRUE(Seen(dlg.m_aPreTranslated, kCounted));
    EXPECT_FALSE(Seen(dlg.m_aSeen, kSwallowed)) << "the hook kept it";
    EXPECT_TRUE(Seen(dlg.m_aSeen, kCounted));
    EXPECT_FALSE(ui::is_window(dlg.m_hFetchedFor)) << "destroyed after the loop";
}

TEST(DialogBase, ALoopWhoseWindowIsDestroyedEndsInsteadOfWaiting) {
    CLoopProbe dlg(kTemplate, 0, &Module());
    std::thread driver([&] {
        if (const auto w = WaitForDialog(kTemplate)) ui::post_message(w->hwnd, kDestroyYourself, 0, 0);
    });
    // Destroying the window inside the loop ends DoModal with -1 instead of leaving it waiting.
    EXPECT_EQ(dlg.DoModal(), -1);
    driver.join();
}

TEST(DialogBase, WhatCannotRunAnswersMinusOne) {
    struct Case {
        const char* what;
        int iTemplate;
        const res::ResourceModule* pModule;
    };
    const res::ResourceModule empty;
    const Case cases[] = {
        {"template id 0", 0, &Module()},
        {"no module", kTemplate, nullptr},
        {"no such template", 4242, &Module()},
        {"a module without templates", kTemplate, &empty},
    };
    // Each case runs through both bases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CDialogBase(c.iTemplate, 0, c.pModule).DoModal(), -1);
        EXPECT_EQ(CLoopDialogBase(c.iTemplate, 0, c.pModule).DoModal(), -1);
    }
}

TEST(DialogBase, OnlyOldFacesOnADoubleByteSystemGetTheSubstituteFont) {
    Recorder running;  // the desktop's font is known once the window layer runs
    const ui::Font gui = ui::default_gui_font();
    ASSERT_FALSE(gui.face.empty());
    struct Case {
        const char* face;
        int points;
        bool dbcs;
        std::optional<int> substitute_points;
    };
    // Only an old face on a double-byte system takes the GUI font's face, with face names matched
    // regardless of case. An 8-point size takes the GUI font's size while other sizes stay, and MS
    // Shell Dlg or a single-byte system gets no substitute.
    const Case cases[] = {
        {"MS Sans Serif", 8, true, gui.points},
        {"ms sans serif", 10, true, 10},
        {"Helv", 12, true, 12},
        {"MS Shell Dlg", 8, true, std::nullopt},
        {"MS Sans Serif", 10, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        res::DialogTemplate tmpl;
        tmpl.fontFace = c.face;
        tmpl.fontPoints = c.points;
        const auto font = SubstituteDialogFont(tmpl, c.dbcs);
        ASSERT_EQ(font.has_value(), c.substitute_points.has_value());
        if (!font) continue;
        EXPECT_EQ(font->face, gui.face);
        EXPECT_EQ(font->points, *c.substitute_points);
    }
}

TEST(AnimatePicture, FramesSwitchOnTheirOwnTimerInPlaceOfThePlaceholder) {
    const auto tmpl = Module().dialog(kTemplate);
    ASSERT_TRUE(tmpl.has_value());
    ui::DialogParams params;
    params.proc = [](Hwnd, Uint, WParam, LParam) -> LResult { return 0; };
    const Hwnd hDlg = ui::create_dialog(*tmpl, params);
    ASSERT_NE(hDlg, 0u);
    // Control 289 is the placeholder that the picture replaces and hides.
    const Hwnd hPlaceholder = ui::get_dlg_item(hDlg, 289);
    {
        // The picture lives in an inner block so it is destroyed before its parent dialog.
        CAnimatePicture picture;
        EXPECT_FALSE(picture.Start(100)) << "no window yet";
        // Create fails for a control id the dialog lacks and succeeds for the placeholder, giving
        // a 48-pixel-wide window in its place.
        EXPECT_FALSE(picture.Create(hDlg, 4242, 48, 48));
        ASSERT_TRUE(picture.Create(hDlg, 289, 48, 48));
        EXPECT_FALSE(ui::is_window_visible(hPlaceholder));
        EXPECT_EQ(ui::get_window_rect(picture.GetSafeHwnd())->width(), 48);
        EXPECT_FALSE(picture.Start(100)) << "no frames yet";
        // Of the three picture ids, 4242 is missing from the module, so two frames remain.
        picture.SetFrames(Module(), {9001, 4242, 9002});
        EXPECT_EQ(picture.GetFrameCount(), 2) << "a missing picture is skipped";
        ASSERT_TRUE(picture.Start(20));
        std::vector<int> frames{picture.GetFrameIndex()};
        ASSERT_TRUE(pump_until([&] {
            if (picture.GetFrameIndex() != frames.back()) frames.push_back(picture.GetFrameIndex());
            return frames.size() >= 3;
        }, kWaitMs));
        // With two frames the index wraps: 0, 1, then 0 again, each change coming from the
        // picture's own timer while messages are pumped.
        EXPECT_EQ(frames, (std::vector<int>{0, 1, 0}));
        picture.Stop();
        const int stopped_at = picture.GetFrameIndex();
        // Pumping for 100 ms after Stop shows the timer no longer advances the frame.
        pump_until([] { return false; }, 100);
        EXPECT_EQ(picture.GetFrameIndex(), stopped_at);
    }
    ui::destroy_window(hDlg);
}

}  // namespace
}  // namespace vqr::test
