/*
 * Runs the status window's views in a test without their controller. ViewHost builds a
 * StatusSession with fixed printer and port names and the resource module from the library folder.
 * It adds a CStatusInfo that turns reply bytes into status objects, and a ViewDialog whose
 * CDialogView is initialised at WM_INITDIALOG and draws owner-drawn items. Tests make a status
 * with Status, hand it over with Show, and inspect the window with Control, MenuFlags and
 * Screenshot.
 */
#include "tests/status_window/views/view_host.h"

#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "status_window/ink_meter/ink_meter.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {

namespace ui = platform::ui;
namespace am = platform::ui::automation;

namespace {

// Ink code and colour code of the six positions.
constexpr std::uint8_t kInkCodes[][2] = {{0x05, 0x03}, {0x01, 0x00}, {0x06, 0x04}, {0x07, 0x05}, {0x04, 0x02}, {0x03, 0x01}};

}  // namespace

// The field's data starts with 3, then gets ink code, colour code and level for each level, in
// kInkCodes order; Inks({50, 80}) gives 3, 0x05, 0x03, 50, 0x01, 0x00, 80.
Field Inks(std::initializer_list<std::uint8_t> levels) {
    Field f{0x0F, {3}};
    std::size_t k = 0;
    for (const std::uint8_t byLevel : levels) {
        f.data.insert(f.data.end(), {kInkCodes[k][0], kInkCodes[k][1], byLevel});
        ++k;
    }
    return f;
}

ViewDialog::ViewDialog(const platform::res::ResourceModule* pModule, VIEWNAMES names)
    : CDialogBase(IDD_STATUS_WINDOW, 0, pModule), m_Names(std::move(names)) {}

Hwnd ViewDialog::Create() {
    m_template = LoadTemplate();
    if (!m_template || ui::create_dialog(*m_template, MakeParams()) == 0) return 0;
    // Only DialogProc sets m_bViewReady, at WM_INITDIALOG; while it is false, the window is
    // destroyed before m_hWnd is returned.
    if (!m_bViewReady) Destroy();
    return m_hWnd;
}

LResult ViewDialog::DialogProc(Uint uMsg, WParam, LParam lParam) {
    if (uMsg == ui::WM_INITDIALOG) m_bViewReady = m_View.Initialize(m_hWnd, m_pModule, m_Names);
    if (uMsg == ui::WM_DESTROY) m_View.Destroy();
    // Only a WM_DRAWITEM that the view drew returns 1; every other message returns 0.
    return uMsg == ui::WM_DRAWITEM && m_View.DrawItem(*reinterpret_cast<const ui::DrawItem*>(lParam)) ? 1 : 0;
}

ViewHost::ViewHost(const char* pszModule, int iInkColorNum) {
    // Registration runs once per process; when it fails, the host stays without a session or
    // window, so ok() is false.
    static const bool bRegistered = RegisterInkMeterClasses();
    if (!bRegistered) return;
    m_pSession = std::make_shared<StatusSession>();
    m_pSession->strPrinterName = "VQR Inkjet 1";
    m_pSession->strPortName = "USB001";
    m_pSession->iInkColorNum = iInkColorNum;
    m_pSession->pResource = std::make_shared<const platform::res::ResourceModule>(lib_dir() / pszModule);
    m_info = std::make_unique<CStatusInfo>(m_pSession);
    VIEWNAMES names;
    names.strPrinterName = m_pSession->strPrinterName;
    names.strPortName = m_pSession->strPortName;
    names.strMonitorKey = kMonitorKey;
    names.iInkColorNum = iInkColorNum;
    names.iSupportKind = 1;
    // The dialog keeps a pointer to the session's module; m_pSession is declared before m_pDialog,
    // so the dialog is destroyed first.
    m_pDialog = std::make_unique<ViewDialog>(&module(), names);
    m_hDlg = m_pDialog->Create();
}

ViewHost::~ViewHost() {
    if (m_pDialog) m_pDialog->Destroy();
}

std::unique_ptr<CPrinterStatus> ViewHost::Status(const Bytes& reply, std::uint32_t dwChannel, std::uint32_t dwPrintServer, int iForced) const {
    return m_info->CreateStatusObject(dwChannel, reply.empty() ? nullptr : reply.data(), reply.size(), iForced, false, dwPrintServer);
}

void ViewHost::Show(std::unique_ptr<CPrinterStatus> pStatus, const VIEWPROGRESS& progress) {
    m_pStatus = std::move(pStatus);
    view().SetViewStatus(m_pStatus.get(), progress);
}

am::ControlInfo ViewHost::Control(int id) const { return am::control(m_hDlg, id).value_or(am::ControlInfo{}); }

ui::Uint ViewHost::MenuFlags(int id) const {
    for (const am::MenuItemInfo& item : am::system_menu(m_hDlg)) {
        if (item.id == id) return item.flags;
    }
    return ui::kNoMenuItem;
}

bool ViewHost::Screenshot(const std::string& name) const {
    const std::filesystem::path png = std::filesystem::path(VQR_SCREENSHOT_DIR) / "status_views" / (name + ".png");
    std::filesystem::create_directories(png.parent_path());
    Pump(300);
    return am::save_screenshot(m_hDlg, png);
}

void ViewHost::Pump(int ms) {
    // The predicate is never true, so this always waits the full ms.
    pump_until([] { return false; }, ms);
}

}  // namespace vqr::test
