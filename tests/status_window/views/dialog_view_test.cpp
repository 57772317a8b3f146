// CDialogView on template 102: the four forms (panels, menu, caption, size), the button
// relabelling, the progress panel, the tips and the German module.
#include <gtest/gtest.h>

#include "foundation/config/registry_key.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "tests/status_window/views/view_host.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;

// All four replies carry the same four ink levels, so only the status and error fields vary. The
// trailing comments give the main-button string each reply leads to where the form does not
// replace it with IDS_CLOSE.
const Bytes kReady = BinaryReply({StatusField(0x04), Inks({80, 60, 40, 20})});
const Bytes kGeneralError = BinaryReply({StatusField(0x00), ErrorField(0x00), Inks({80, 60, 40, 20})});  // IDS_STOP
const Bytes kService = BinaryReply({StatusField(0x00), ErrorField(0x01), Inks({80, 60, 40, 20})});       // IDS_INK_STOPRESET
const Bytes kPaperOut = BinaryReply({StatusField(0x00), ErrorField(0x06), Inks({80, 60, 40, 20})});      // IDS_INK_CANCEL

// Dereferences the rectangle without a check, so the window must exist.
int Height(ui::Hwnd h) { return ui::get_window_rect(h)->height(); }

// One host walks through all four forms in order, so each change returns the form that was in
// effect just before it.
TEST(DialogView, FormsSetPanelsMenuCaptionAndSize) {
    ViewHost host;
    ASSERT_TRUE(host.ok());
    const ui::Hwnd h = host.hwnd();
    struct Case {
        int iForm;
        const char* pszName;
        const char* pszCaption;
        bool bStatus, bHeader, bProgress, bMeters, bMainButton, bTips;
        // Expected visibility of each panel and button in that form, whether the system menu's
        // Close and Minimize are greyed, and whether the window itself is shown. Both greyed flags
        // are set only for the two progress forms.
        bool bCloseGreyed, bMinimizeGreyed, bWindowVisible;
    } cases[] = {
        {VQR_DLGTYPE_POPUP, "popup", "Vequor Status Monitor : VQR Inkjet 1", true, false, false, true, true, false, false, true, true},
        {VQR_DLGTYPE_DETAIL, "detail", "Vequor Status Monitor : VQR Inkjet 1", true, true, false, true, true, false, false, true, true},
        {VQR_DLGTYPE_PROGRESS, "progress", "VQR Inkjet 1 - USB001", false, false, true, true, false, true, true, false, true},
        {VQR_DLGTYPE_HIDEPROGRESS, "hideprogress", "Vequor Status Monitor : VQR Inkjet 1", false, false, false, false, false, false, true, false, false},
    };
    // The first change, made before any form has been set, returns 0.
    EXPECT_EQ(host.view().ChangeDialogType(VQR_DLGTYPE_POPUP), 0);
    host.view().ShowForm();
    host.Show(host.Status(kReady));
    int iPrevious = VQR_DLGTYPE_POPUP;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The first call returns the previous form. Repeating the same form then returns that form
        // itself, because nothing changes.
        EXPECT_EQ(host.view().ChangeDialogType(c.iForm), iPrevious);
        EXPECT_EQ(host.view().ChangeDialogType(c.iForm), c.iForm) << "an unchanged form changes nothing";
        iPrevious = c.iForm;
        // Lets queued window messages run so the caption and visibility reflect the change before
        // they are read.
        ViewHost::Pump(100);
        EXPECT_EQ(ui::get_window_text(h), c.pszCaption);
        EXPECT_EQ(ui::is_window_visible(h), c.bWindowVisible);
        // Controls are checked only while the window is shown. In the hidden progress form the
        // test checks only that the stop button is disabled.
        if (c.bWindowVisible) {
            EXPECT_EQ(host.Control(IDC_STATUS_TEXT).visible, c.bStatus);
            EXPECT_EQ(host.Control(IDC_STATUS_HEADER).visible, c.bHeader);
            EXPECT_EQ(host.Control(IDC_PROGRESS_DOCUMENT).visible, c.bProgress);
            EXPECT_EQ(host.Control(IDC_INKMETER_FIRST).visible, c.bMeters);
            EXPECT_EQ(host.Control(IDC_MAIN_BTN).visible, c.bMainButton);
            EXPECT_EQ(host.Control(IDC_TIP_BTN).visible, c.bTips);
            EXPECT_TRUE(host.Control(IDC_SUPPORT_BTN).visible);
        } else {
            EXPECT_FALSE(host.Control(IDC_PRNSTOP_BTN).enabled) << "the hidden progress form disables its panels";
        }
        EXPECT_EQ((host.MenuFlags(ui::SC_CLOSE) & ui::MF_GRAYED) != 0, c.bCloseGreyed);
        EXPECT_EQ((host.MenuFlags(ui::SC_MINIMIZE) & ui::MF_GRAYED) != 0, c.bMinimizeGreyed);
        // One image per form, named after the row.
        EXPECT_TRUE(host.Screenshot(c.pszName));
    }
    // The panels are stacked without gaps: the pop-up band is shorter than the detail band.
    host.view().ChangeDialogType(VQR_DLGTYPE_POPUP);
    // Heights are compared after switching back from the hidden progress form, so the first panel
    // is measured fresh.
    const int iPopup = Height(h);
    host.view().ChangeDialogType(VQR_DLGTYPE_DETAIL);
    EXPECT_GT(Height(h), iPopup);
    const auto rcText = ui::get_window_rect(ui::get_dlg_item(h, IDC_STATUS_HEADER));
    // The header is the first panel in the detail form, so its top must equal PANEL_MARGIN.
    EXPECT_EQ(rcText->top, PANEL_MARGIN) << "the first panel starts at the top of the window";
}

// Each row uses a fresh host, so buttons set by an earlier row cannot carry over. Paper-out gives
// Cancel with a Resume sub-button on a local printer (channel 0x10000005, no print server), but
// Close when sent with channel 0x10000003 and print server 1.
TEST(DialogView, ButtonsFollowTheStatusForTheForm) {
    struct Case {
        const char* pszName;
        const Bytes* pReply;
        std::uint32_t dwChannel;
        std::uint32_t dwPrintServer;
        int iForm;
        int iMain;
        const char* pszMain;
        const char* pszSub;  // empty: no sub-button
    } cases[] = {
        {"stop in the detail form becomes close", &kGeneralError, 0x10000005, 0, VQR_DLGTYPE_DETAIL, IDS_CLOSE, "Close", ""},
        {"stop in the pop-up form stays", &kGeneralError, 0x10000005, 0, VQR_DLGTYPE_POPUP, IDS_STOP, "Cancel Printing", ""},
        {"stop-reset in the detail form becomes close", &kService, 0x10000005, 0, VQR_DLGTYPE_DETAIL, IDS_CLOSE, "Close", ""},
        {"cancel behind a print server becomes close", &kPaperOut, 0x10000003, 1, VQR_DLGTYPE_DETAIL, IDS_CLOSE, "Close", ""},
        {"cancel of a local printer stays", &kPaperOut, 0x10000005, 0, VQR_DLGTYPE_DETAIL, IDS_INK_CANCEL, "Cancel", "Resume"},
        {"ready closes", &kReady, 0x10000005, 0, VQR_DLGTYPE_POPUP, IDS_CLOSE, "Close", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new host per row rather than one shared host.
        ViewHost host;
        ASSERT_TRUE(host.ok());
        host.view().ChangeDialogType(c.iForm);
        host.view().ShowForm();
        host.Show(host.Status(*c.pReply, c.dwChannel, c.dwPrintServer));
        EXPECT_EQ(host.view().GetMainButton(), c.iMain);
        EXPECT_EQ(host.Control(IDC_MAIN_BTN).text, c.pszMain);
        EXPECT_TRUE(host.Control(IDC_MAIN_BTN).visible);
        // An empty pszSub means the sub-button must be hidden; a non-empty one also fixes its
        // label.
        EXPECT_EQ(host.Control(IDC_SUB_BTN).visible, *c.pszSub != 0);
        if (*c.pszSub) {
            EXPECT_EQ(host.Control(IDC_SUB_BTN).text, c.pszSub);
        }
        // Close is enabled exactly when the main button is IDS_CLOSE. In the pop-up stop row,
        // Cancel Printing goes with a greyed Close.
        EXPECT_EQ((host.MenuFlags(ui::SC_CLOSE) & ui::MF_GRAYED) == 0, c.iMain == IDS_CLOSE) << "Close only with the close button";
    }
}

// Both replies are shown in turn. Close stays greyed even after the ready reply, when the main
// button has become IDS_CLOSE.
TEST(DialogView, CloseStaysGreyInTheProgressForms) {
    // A job's window must not be closed mid-job, whatever the buttons say.
    for (const int iForm : {VQR_DLGTYPE_PROGRESS, VQR_DLGTYPE_HIDEPROGRESS}) {
        SCOPED_TRACE(iForm);
        ViewHost host;
        ASSERT_TRUE(host.ok());
        host.view().ChangeDialogType(iForm);
        host.view().ShowForm();
        for (const Bytes* pReply : {&kPaperOut, &kReady}) {
            host.Show(host.Status(*pReply, 0x10000005, 0));
            EXPECT_NE(host.MenuFlags(ui::SC_CLOSE) & ui::MF_GRAYED, 0u);
        }
        EXPECT_EQ(host.view().GetMainButton(), IDS_CLOSE);
    }
}

TEST(DialogView, PendingStopBecomesCloseWhenTheDetailFormOpens) {
    ViewHost host;
    ASSERT_TRUE(host.ok());
    host.view().ChangeDialogType(VQR_DLGTYPE_POPUP);
    host.view().ShowForm();
    host.Show(host.Status(kGeneralError));
    // In the pop-up form the general error keeps IDS_STOP, which is the precondition for the
    // switch below.
    ASSERT_EQ(host.view().GetMainButton(), IDS_STOP);
    EXPECT_NE(host.MenuFlags(ui::SC_CLOSE) & ui::MF_GRAYED, 0u);
    // No new status is shown. The form change alone turns the pending stop into Close and enables
    // the menu's Close.
    host.view().ChangeDialogType(VQR_DLGTYPE_DETAIL);
    EXPECT_EQ(host.view().GetMainButton(), IDS_CLOSE);
    EXPECT_EQ(host.Control(IDC_MAIN_BTN).text, "Close");
    EXPECT_EQ(host.MenuFlags(ui::SC_CLOSE) & ui::MF_GRAYED, 0u);
    // Job actions disable the buttons until they are given back.
    host.view().EnableButtons(false);
    // The button stays disabled until EnableButtons(true) is called; a status update is not
    // expected to re-enable it.
    EXPECT_FALSE(host.Control(IDC_MAIN_BTN).enabled);
    host.view().EnableButtons(true);
    EXPECT_TRUE(host.Control(IDC_MAIN_BTN).enabled);
}

// The document panel appears only while the progress names a current job. A default VIEWPROGRESS
// hides it again on the next update.
TEST(DialogView, StatusPanelNamesTheDocumentOfTheCurrentJob) {
    ViewHost host;
    ASSERT_TRUE(host.ok());
    host.view().ChangeDialogType(VQR_DLGTYPE_POPUP);
    host.view().ShowForm();
    VIEWPROGRESS progress;
    progress.bCurrentJob = true;
    progress.dwJobId = 7;
    progress.strDocument = "Holiday.jpg";
    host.Show(host.Status(kPaperOut), progress);
    EXPECT_TRUE(host.Control(IDC_STATUS_DOCUMENT).visible);
    EXPECT_EQ(host.Control(IDC_STATUS_DOCUMENT).text, "Holiday.jpg");
    EXPECT_TRUE(host.Screenshot("popup_document"));
    host.Show(host.Status(kPaperOut), VIEWPROGRESS{});
    EXPECT_FALSE(host.Control(IDC_STATUS_DOCUMENT).visible);
}

// Worked values: 125 seconds gives "About 2 min" and 60 gives "About 1 min", while 59 is shown in
// seconds and -1 gives empty text. With 30 done of 120 the bar position is 30. A paused job labels
// the pause button "Resume".
TEST(DialogView, ProgressPanelShowsTheJob) {
    ViewHost host;
    ASSERT_TRUE(host.ok());
    host.view().ChangeDialogType(VQR_DLGTYPE_PROGRESS);
    host.view().ShowForm();
    VIEWPROGRESS progress;
    progress.bCurrentJob = true;
    progress.dwJobId = 7;
    progress.strDocument = "Holiday.jpg";
    progress.iPage = 2;
    progress.iPages = 5;
    progress.iDone = 30;
    progress.iTotal = 120;
    progress.strPaperSize = "A4";
    progress.strMediaType = "Glossy";
    progress.dwJobStatus = JOBSTATUS_PAUSED;
    struct Case {
        int iRemainSeconds;
        const char* pszTime;
    } cases[] = {{125, "About 2 min remaining"}, {60, "About 1 min remaining"}, {59, "About 59 s remaining"}, {-1, ""}};
    for (const Case& c : cases) {
        progress.iRemainSeconds = c.iRemainSeconds;
        // The same progress is shown once per row, with only the remaining time changed.
        host.Show(host.Status(kReady), progress);
        EXPECT_EQ(host.Control(IDC_PROGRESS_TIME).text, c.pszTime) << c.iRemainSeconds;
    }
    EXPECT_EQ(host.Control(IDC_PROGRESS_DOCUMENT).text, "Holiday.jpg");
    EXPECT_EQ(host.Control(IDC_PROGRESS_PAGES).text, "Page 2 of 5");
    EXPECT_EQ(host.Control(IDC_PROGRESS_JOBINFO).text, "Paper size : A4\r\nMedia type : Glossy\r\n");
    EXPECT_EQ(host.Control(IDC_PRNPAUSE_BTN).text, "Resume");
    EXPECT_EQ(ui::get_progress_pos(ui::get_dlg_item(host.hwnd(), IDC_PROGRESS_BAR)), 30);
    EXPECT_TRUE(host.Screenshot("progress_job"));

    // The job information follows the job, not every update; a job without total shows 0.
    progress.strPaperSize = "Letter";
    // The paper size changes but the job id does not, so the job information is expected to stay
    // as it was. A total of 0 drops the bar to 0, and clearing the paused status relabels the
    // button "Pause".
    progress.dwJobStatus = 0;
    progress.iTotal = 0;
    host.Show(host.Status(kReady), progress);
    EXPECT_EQ(host.Control(IDC_PROGRESS_JOBINFO).text, "Paper size : A4\r\nMedia type : Glossy\r\n");
    EXPECT_EQ(host.Control(IDC_PRNPAUSE_BTN).text, "Pause");
    EXPECT_EQ(ui::get_progress_pos(ui::get_dlg_item(host.hwnd(), IDC_PROGRESS_BAR)), 0);
    // A new job id is what refreshes the job information to the new paper size.
    progress.dwJobId = 8;
    host.Show(host.Status(kReady), progress);
    EXPECT_EQ(host.Control(IDC_PROGRESS_JOBINFO).text, "Paper size : Letter\r\nMedia type : Glossy\r\n");

    // Disabling the job buttons leaves the ink-order button enabled.
    host.view().EnableJobButtons(false);
    EXPECT_FALSE(host.Control(IDC_PRNSTOP_BTN).enabled);
    EXPECT_FALSE(host.Control(IDC_PRNPAUSE_BTN).enabled);
    EXPECT_TRUE(host.Control(IDC_PROGRESS_INKORDER_BTN).enabled);
}

// The minimised caption gets a percentage prefix: 30 of 120 is 25%, and a total of 0 gives 0%. The
// test skips where the window does not become iconic.
TEST(DialogView, MinimisedProgressCaptionShowsThePercentage) {
    ViewHost host;
    ASSERT_TRUE(host.ok());
    host.view().ChangeDialogType(VQR_DLGTYPE_PROGRESS);
    host.view().ShowForm();
    ui::show_window(host.hwnd(), ui::SW_MINIMIZE);
    ViewHost::Pump(100);
    if (!ui::is_iconic(host.hwnd())) GTEST_SKIP() << "this platform does not minimise windows";
    VIEWPROGRESS progress;
    progress.bCurrentJob = true;
    struct Case {
        int iDone, iTotal;
        const char* pszCaption;
    } cases[] = {{30, 120, "(25%) VQR Inkjet 1 - USB001"}, {5, 0, "(0%) VQR Inkjet 1 - USB001"}};
    for (const Case& c : cases) {
        progress.iDone = c.iDone;
        progress.iTotal = c.iTotal;
        host.Show(host.Status(kGeneralError), progress);
        EXPECT_EQ(ui::get_window_text(host.hwnd()), c.pszCaption);
    }
    // Even with the general error reply, the progress form keeps IDS_CLOSE as its main button.
    EXPECT_EQ(host.view().GetMainButton(), IDS_CLOSE) << "a minimised progress form keeps its buttons";
}

// Switching hides the tip text, relabels the button "Show Tips", shrinks the window and stores
// DisplayTips as 0. The default of 7 on the read means a missing value cannot pass as 0.
TEST(DialogView, TipButtonSwitchesAndStoresTheTips) {
    ViewHost host;
    ASSERT_TRUE(host.ok());
    host.view().ChangeDialogType(VQR_DLGTYPE_PROGRESS);
    host.view().ShowForm();
    EXPECT_TRUE(host.Control(IDC_TIP_TEXT).visible);
    EXPECT_EQ(host.Control(IDC_TIP_TEXT).text, host.module().string(IDS_TIP_FIRST));
    const int iWith = Height(host.hwnd());
    host.view().SwitchTips();
    EXPECT_FALSE(host.Control(IDC_TIP_TEXT).visible);
    EXPECT_EQ(host.Control(IDC_TIP_BTN).text, "Show Tips");
    EXPECT_LT(Height(host.hwnd()), iWith);
    EXPECT_EQ(RegistryKey(HKEY_CURRENT_USER, kMonitorKey).readDword("DisplayTips", 7), 0u);

    // The next window starts with the stored choice; the tips wrap after the last.
    ViewHost next;
    // A second host reads the stored choice at start-up. With six tips, five advances reach index
    // 5 and the sixth wraps to 0.
    ASSERT_TRUE(next.ok());
    EXPECT_FALSE(next.view().GetTipView().GetDisplayTips());
    CTipView& tips = next.view().GetTipView();
    ASSERT_EQ(tips.GetTipCount(), 6);
    for (int i = 1; i < 6; ++i) tips.ChangeNextTip();
    EXPECT_EQ(tips.GetTipIndex(), 5);
    tips.ChangeNextTip();
    EXPECT_EQ(tips.GetTipIndex(), 0);
}

// Only the resource module differs from the English tests. Caption and button labels come from it,
// so the same paper-out status gives Abbrechen and Fortsetzen.
TEST(DialogView, GermanModuleLabelsTheWindow) {
    ViewHost host("libvqrres_de.so");
    ASSERT_TRUE(host.ok());
    host.view().ChangeDialogType(VQR_DLGTYPE_DETAIL);
    host.view().ShowForm();
    host.Show(host.Status(kPaperOut));
    EXPECT_EQ(ui::get_window_text(host.hwnd()), "Vequor Statusmonitor : VQR Inkjet 1");
    EXPECT_EQ(host.Control(IDC_MAIN_BTN).text, "Abbrechen");
    EXPECT_EQ(host.Control(IDC_SUB_BTN).text, "Fortsetzen");
    EXPECT_TRUE(host.Screenshot("detail_de"));
}

}  // namespace
}  // namespace vqr::test
