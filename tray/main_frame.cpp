/*
 * Runs the tray window of one printer. Create registers the window class and makes a window whose
 * messages FrameWindowProc forwards to the frame kept as its user data. StartUp, which needs the
 * window and the names set first, claims the printer's slot in the shared map, reads the enable
 * and icon settings, builds icons and menu from the resource modules, shows the icon and starts
 * the timers. The timers then watch whether monitoring is switched off or the printer deleted, and
 * WM_DESTROY releases the slot, icon and menu and cleans up after a printer that is gone.
 */
#include "tray/main_frame.h"

#include "foundation/cmdline/option_file.h"
#include "foundation/config/default_settings.h"
#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/run_entry.h"
#include "foundation/config/target_keys.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/tray_log.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/tray_icon.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "tray/text_limits.h"
#include "tray/tray_icon_app.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// Longest tip in UTF-16 units; StartUp ends before showing the icon when the owner name is longer.
constexpr std::size_t kMaxTip = 127;
// Icons come from consecutive ids starting at IDI_TRAY_BLUE; m_dwIconSelected indexes them.
constexpr int kIconCount = 3;
// A named mutex of this name marks that a tray window exists; AnyTrayWindow only tests for it.
constexpr const char* kWindowMarkName = "TrayIconWClass VQR3 TrayIcon";

int Utf16Length(std::string_view strText) { return static_cast<int>(platform::utf8_to_utf16(strText).size()); }

// The window class runs every tray window through its frame, kept as the window's user data.
ui::LResult FrameWindowProc(ui::Hwnd hWnd, ui::Uint uMsg, ui::WParam wParam, ui::LParam lParam);

}  // namespace

CMainFrame::CMainFrame() = default;

// The slot is cleared only while the map is still held, since DestroyWindow and the remove path
// reset it. The user data is zeroed before the window goes, so FrameWindowProc no longer reaches a
// frame being destroyed.
CMainFrame::~CMainFrame() {
    if (m_hMapFile) ClearMapSlot(m_hMapFile, m_strPrinterName, m_strPortName, MAP_KIND_TRAY);
    if (m_hMenu != 0) ui::destroy_menu(m_hMenu);
    if (m_hWnd != 0 && ui::is_window(m_hWnd)) {
        ui::set_user_data(m_hWnd, 0);
        ui::destroy_window(m_hWnd);
    }
}

bool CMainFrame::Create() {
    // Static: the class is registered once per process, and a failed registration makes every
    // later Create fail too.
    static const bool bRegistered = ui::register_window_class(TRAY_WINDOW_CLASS, &FrameWindowProc);
    if (!bRegistered) return false;
    ui::WindowParams params;
    params.className = TRAY_WINDOW_CLASS;
    params.caption = TRAY_WINDOW_TITLE;
    m_hWnd = ui::create_window(params);
    if (m_hWnd == 0) return false;
    // Messages sent while the window is being created come before this, find no frame and get
    // default handling.
    ui::set_user_data(m_hWnd, reinterpret_cast<std::uintptr_t>(this));
    m_cWindowMark = platform::NamedMutex::create(kWindowMarkName);
    return true;
}

bool CMainFrame::AnyTrayWindow() { return platform::NamedMutex::exists(kWindowMarkName); }

bool CMainFrame::SetNames(std::string_view strModelId, std::string_view strPrinter, std::string_view strPort,
                          std::string_view strDriver) {
    // All four names are checked before any is stored, so one name that is too long changes
    // nothing.
    if (!FitsTrayBuffer(strModelId) || !FitsTrayBuffer(strPrinter) || !FitsTrayBuffer(strPort) ||
        !FitsTrayBuffer(strDriver)) {
        return false;
    }
    m_strModelId = strModelId;
    m_strPrinterName = strPrinter;
    m_strPortName = strPort;
    m_strDriverName = strDriver;
    return true;
}

void CMainFrame::SetFlags(bool bRemove, bool bIconInstall) {
    m_bRemove = bRemove;
    m_bIconInstall = bIconInstall;
}

// The tip, the menu's first item and the Run entry use the printer name, or the port when no
// printer name is set.
std::string CMainFrame::IconOwnerName() const { return m_strPrinterName.empty() ? m_strPortName : m_strPrinterName; }

int CMainFrame::ShowMessage(const std::string& strText) const {
    ui::Uint uType = ui::MB_OK;
    // Right-to-left reading when either the text or the title contains a right-to-left character.
    if (ui::has_right_to_left_char(strText) || ui::has_right_to_left_char(m_strMsgTitle)) {
        uType |= ui::MB_RTLREADING | ui::MB_RIGHT;
    }
    return ui::message_box(0, strText, m_strMsgTitle, uType);
}

int CMainFrame::StartUp() {
    TrayLog("CMainFrame::StartUp");
    m_strMsgTitle = "Vequor";
    m_strNoStatusWindow = "\r\nUnable to open Printer Status window for this printer.";
    m_strNoPreferences = "\r\nUnable to open Monitoring Preferences window for this printer.";
    m_strNoMemory = "Insufficient memory.";
    m_strNoResource = "Could not find specified file.";

    if (!DuplicationChk()) return STARTUP_END;
    // A remove start only needed DuplicationChk: it has closed a running program, or here frees
    // the slot it just got.
    if (m_bRemove) {
        ClearMapSlot(m_hMapFile, m_strPrinterName, m_strPortName, MAP_KIND_TRAY);
        m_hMapFile.reset();
        return STARTUP_END;
    }
    if (IsMonitoringOff(m_strPrinterName)) {
        TrayLog("Vqr is invalid.");
        return STARTUP_END_REMOVE;
    }
    GetProfilePath(m_strDriverName, m_strModelId, m_strPrinterName, m_strDatPath);
    TrayLog("m_szDatPath", m_strDatPath.c_str());
    // LoadRegSet fails when the icon is disabled or no resource path is found.
    if (m_strDatPath.empty() || !LoadRegSet()) return STARTUP_END_REMOVE;
    if (!LoadResDll(m_strResPath)) return STARTUP_END_REMOVE;

    for (int i = 0; i < kIconCount; ++i) {
        const auto bytes = m_cBmpModule->data(platform::res::ResourceType::Icon, IDI_TRAY_BLUE + i);
        std::optional<ui::Image> icon = bytes ? ui::Image::decode(*bytes) : std::nullopt;
        // An icon that is missing or does not decode becomes a blank 16x16 picture, so m_aIcons
        // gets kIconCount entries for ShowIcon to index.
        m_aIcons.push_back(icon.value_or(ui::OffscreenBitmap(16, 16, 0).finish(0)));
    }
    if (platform::utf8_to_utf16(IconOwnerName()).size() > kMaxTip || !ShowIcon(true)) return STARTUP_END;

    const std::optional<platform::res::MenuTemplate> tmpl = m_cResModule->menu(IDR_TRAY_MENU);
    if (tmpl) m_hMenu = ui::load_menu(*tmpl);
    const ui::Hmenu hSub = m_hMenu != 0 ? ui::get_sub_menu(m_hMenu, 0) : 0;
    if (hSub == 0) return STARTUP_END;
    m_bRtl = IsRtlOS(hSub);
    const ui::Uint uOrder = m_bRtl ? (ui::MFT_RIGHTJUSTIFY | ui::MFT_RIGHTORDER) : 0;
    // The first item takes the owner name as its text and IDM_TRAY_STATUS as its command, and
    // becomes the menu's default item.
    ui::modify_menu(hSub, 0, ui::MF_BYPOSITION | ui::MF_STRING | uOrder, IDM_TRAY_STATUS, IconOwnerName());
    ui::set_menu_default_item(hSub, 0, true);
    if (m_bRtl) {
        // With right-to-left text the preferences item is rewritten with its own text so it gains
        // the right-justify and right-order flags.
        ui::modify_menu(hSub, IDM_TRAY_PREFERENCES, ui::MF_BYCOMMAND | ui::MF_STRING | uOrder, IDM_TRAY_PREFERENCES,
                        ui::get_menu_string(hSub, IDM_TRAY_PREFERENCES, ui::MF_BYCOMMAND));
    }
    AddExMenu(hSub);
    // The resource modules are released once icons and menu have been built from them.
    m_cResModule.reset();
    m_cBmpModule.reset();

    // A TrayIconEndTime of 0 leaves the printer check off; any other value is its period in
    // milliseconds.
    m_nPrinterCheckMs =
        static_cast<ui::Uint>(platform::profile::read_int(m_strDatPath, m_strModelId, "TrayIconEndTime", 0));
    if (m_nPrinterCheckMs != 0) ui::set_timer(m_hWnd, TIMER_PRINTER_CHECK, m_nPrinterCheckMs);
    ui::set_timer(m_hWnd, TIMER_MASK_CHECK, MASK_CHECK_PERIOD_MS);
    return STARTUP_RUN;
}

bool CMainFrame::DuplicationChk() {
    TrayLog("CMainFrame::DuplicationChk");
    std::uint32_t hOther = 0;
    // MAP_REGISTERED means this start got the slot and records its window there. MAP_RUNNING means
    // another tray program holds it: a remove start asks it to close, any other asks it to redraw
    // its icon, and this start ends. Any other result is shown as out of memory.
    const int iResult =
        MultiExecuteCheck(m_strPrinterName, m_strPortName, MAP_KIND_TRAY, 0xFFFFFFFFu, &hOther, &m_hMapFile);
    if (iResult == MAP_REGISTERED) {
        SethWindow(m_strPrinterName, m_strPortName, m_hWnd, MAP_KIND_TRAY);
        return true;
    }
    if (iResult == MAP_RUNNING) {
        TrayLog("Running tray program", static_cast<int>(hOther));
        if (m_bRemove) {
            ui::post_message(hOther, ui::WM_CLOSE, 0, 0);
        } else {
            // It shows the icon this start was asked for.
            std::uint32_t dwSelected = 0;
            if (const std::optional<std::string> strKey =
                    FindTargetKey(TargetNameOf(m_strPrinterName, m_strPortName))) {
                // The temporary Key closes at the end of the statement; a missing key or value
                // sends 0.
                dwSelected = m_pAddinRegistry->OpenKey(HKEY_CURRENT_USER, *strKey, KEY_READ)
                                 .ReadDword("TrayIconSelected")
                                 .value_or(0);
            }
            // The receiver's WM_TRAY_SHOWICON case reads TrayIconSelected again itself and does
            // not use lParam.
            ui::post_message(hOther, WM_TRAY_SHOWICON, 0, static_cast<ui::LParam>(dwSelected));
        }
        m_hMapFile.reset();
        return false;
    }
    m_hMapFile.reset();
    ShowMessage(m_strNoMemory);
    return false;
}

bool CMainFrame::LoadRegSet() {
    TrayLog("CMainFrame::LoadRegSet");
    // Fills m_strTargetKey, which WM_TRAY_SHOWICON opens again later.
    EnsureTargetKey(m_strPrinterName, m_strPortName, m_strModelId, m_strTargetKey, nullptr);
    TrayLog("TargetKey", m_strTargetKey.c_str());
    const CAddinRegistry::Key cKey = m_pAddinRegistry->OpenKey(HKEY_CURRENT_USER, m_strTargetKey, KEY_READ);
    // Without the registry key both values come from the model's section of the profile file,
    // defaulting to 0.
    if (cKey.IsOpen()) {
        m_dwIconSelected = cKey.ReadDword("TrayIconSelected").value_or(0);
        m_dwIconEnable = cKey.ReadDword("TrayIconEnable").value_or(0);
    } else {
        m_dwIconSelected =
            static_cast<std::uint32_t>(platform::profile::read_int(m_strDatPath, m_strModelId, "TrayIconSelected", 0));
        m_dwIconEnable =
            static_cast<std::uint32_t>(platform::profile::read_int(m_strDatPath, m_strModelId, "TrayIconEnable", 0));
    }
    TrayLog("TrayIconSelected", static_cast<int>(m_dwIconSelected));
    TrayLog("TrayIconEnable", static_cast<int>(m_dwIconEnable));
    // TrayIconEnable 0 means no icon, and StartUp then ends with STARTUP_END_REMOVE.
    if (m_dwIconEnable == 0) return false;
    return GetResPath(m_strDriverName, m_strModelId, m_strPrinterName, m_strResPath) != 0;
}

bool CMainFrame::LoadResDll(const std::string& strPath) {
    TrayLog("CMainFrame::LoadResDll", strPath.c_str());
    // m_cResModule is kept only when it loads; otherwise it is reset and the missing-file message
    // shown.
    m_cResModule.emplace(strPath);
    if (!m_cResModule->is_loaded()) {
        TrayLog("LoadLibrary", m_cResModule->error().c_str());
        m_cResModule.reset();
        ShowMessage(m_strNoResource);
        return false;
    }
    std::string strBmpPath;
    GetBmpDllPath(m_strDriverName, m_strModelId, m_strPrinterName, strBmpPath);
    if (!strBmpPath.empty()) {
        platform::res::ResourceModule cBmp(strBmpPath);
        if (cBmp.is_loaded()) m_cBmpModule.emplace(std::move(cBmp));
    }
    // Without a bitmap module of its own the resource module serves its pictures.
    if (!m_cBmpModule) m_cBmpModule.emplace(strPath);
    return true;
}

bool CMainFrame::IsRtlOS(ui::Hmenu hMenu) {
    const std::string strText = ui::get_menu_string(hMenu, IDM_TRAY_PREFERENCES, ui::MF_BYCOMMAND);
    TrayLog("StringSize", Utf16Length(strText));
    TrayLog("EnvName", strText.c_str());
    TrayLog("EnvNameLen", Utf16Length(strText));
    // The menu's direction is taken from the preferences item: any right-to-left character in its
    // text makes the menu right-to-left.
    const bool bRtl = !strText.empty() && ui::has_right_to_left_char(strText);
    TrayLog("RtlReading", bRtl ? "TRUE" : "FALSE");
    return bRtl;
}

bool CMainFrame::ShowIcon(bool bAdd) {
    ui::NotifyIconData data;
    data.hwnd = m_hWnd;
    data.id = 0;
    data.flags = ui::NIF_ICON | ui::NIF_TIP | ui::NIF_MESSAGE;
    data.callbackMessage = WM_TRAY_NOTIFY;
    // A number that names no icon shows the first.
    data.icon = m_aIcons[m_dwIconSelected < m_aIcons.size() ? m_dwIconSelected : 0];
    data.tip = IconOwnerName();
    const bool bShown = ui::shell_notify_icon(bAdd ? ui::NIM_ADD : ui::NIM_MODIFY, data);
    // Only an add sets m_bIconShown, which tells DestroyWindow to delete the icon; a modify leaves
    // it unchanged.
    if (bAdd) m_bIconShown = bShown;
    return bShown;
}

void CMainFrame::OnTimer(ui::Uint nId) {
    TrayLog("CMainFrame::OnTimer ID", static_cast<int>(nId));
    // While CheckUtyCall(false) answers false the tick does nothing, and no timer is killed or set
    // again.
    if (!m_cUtyCall.CheckUtyCall(false)) {
        TrayLog("return utility executing");
        return;
    }
    if (nId == TIMER_MASK_CHECK) {
        // Each branch kills its timer and sets it again only when watching goes on.
        ui::kill_timer(m_hWnd, TIMER_MASK_CHECK);
        // Monitoring switched off: ChkDelPrn cleans up if the printer is gone too, then the window
        // is closed.
        if (IsMonitoringOff(m_strPrinterName)) {
            ChkDelPrn();
            TrayLog("Post WM_CLOSE(1)");
            ui::post_message(m_hWnd, ui::WM_CLOSE, 0, 0);
        } else {
            ui::set_timer(m_hWnd, TIMER_MASK_CHECK, MASK_CHECK_PERIOD_MS);
        }
    } else if (nId == TIMER_PRINTER_CHECK) {
        ui::kill_timer(m_hWnd, TIMER_PRINTER_CHECK);
        // With m_bIconInstall the printer is not checked and the timer always starts again;
        // otherwise a printer that no longer opens closes the window.
        if (m_bIconInstall || ChkDelPrn()) {
            ui::set_timer(m_hWnd, TIMER_PRINTER_CHECK, m_nPrinterCheckMs);
        } else {
            TrayLog("Post WM_CLOSE(2)");
            ui::post_message(m_hWnd, ui::WM_CLOSE, 0, 0);
        }
    }
}

// Answers true while the printer still opens or CheckUtyCall(false) answers false. Otherwise it
// stops the printer check, removes the owner's Run entries and target key, tells the ink shop
// module, and answers false; DestroyWindow calls it on every close.
bool CMainFrame::ChkDelPrn() {
    if (!m_cUtyCall.CheckUtyCall(false)) return true;
    TrayLog("enter : KL_OpenPrinter");
    platform::spool::PrinterHandle hPrinter;
    const std::shared_ptr<platform::spool::Spooler> pSpooler = platform::spool::spooler();
    const bool bOpened = pSpooler && !m_strPrinterName.empty() &&
                         pSpooler->open_printer(m_strPrinterName, hPrinter) == platform::spool::ERROR_SUCCESS;
    TrayLog("exit : KL_OpenPrinter");
    if (bOpened) return true;

    ui::kill_timer(m_hWnd, TIMER_PRINTER_CHECK);
    const std::string strEntry = IconOwnerName();
    TrayLog("Delete Reg HKCU\\run");
    CTrayIconApp::DelOldIconRegFile(HKEY_CURRENT_USER, REG_RUN, strEntry);
    CTrayIconApp::DeleteStartupReg(strEntry, "");
    const TargetName target = TargetNameOf(m_strPrinterName, m_strPortName);
    if (const std::optional<std::string> strKey = FindTargetKey(target)) {
        const std::size_t nSlash = strKey->rfind('\\');
        // The target key is deleted through its parent: the part before the last backslash is
        // opened and the last part removed with its subtree.
        RegistryKey(HKEY_CURRENT_USER, strKey->substr(0, nSlash), false, KEY_ALL_ACCESS)
            .deleteTree(strKey->substr(nSlash + 1));
    }

    // The ink shop forgets the printer.
    const std::string strShop = GetDriverValue(m_strDriverName, "", "SMRT_VENDIX");
    // An empty SMRT_VENDIX value, a module that does not load or a missing function skips this
    // step; a throw leaves the logged result at -99.
    if (!strShop.empty()) {
        if (std::optional<platform::Module> cShop = platform::Module::load(strShop)) {
            using VendixCloseFn = int(const char16_t*);
            if (auto* pfnClose = cShop->function<VendixCloseFn>("FY07VendixCloseExW")) {
                const std::u16string strWide = platform::utf8_to_utf16(m_strPrinterName);
                int iResult = -99;
                try {
                    iResult = pfnClose(strWide.c_str());
                } catch (...) {
                }
                TrayLog("FY07VendixCloseExW", iResult);
            }
        }
    }
    return false;
}

bool CMainFrame::RefreshPortName() {
    const std::optional<platform::spool::PrinterInfo> info = GetPrinterInfo(m_strPrinterName);
    // Printer info that cannot be read keeps the old port and counts as success; only a port too
    // long for the tray buffer fails.
    if (!info) return true;
    if (!FitsTrayBuffer(info->portName)) return false;
    m_strPortName = info->portName;
    return true;
}

bool CMainFrame::StartVQRExe(const std::string& strProgram, bool bPreferences) {
    if (!RefreshPortName()) return false;
    // Each option carries the UTF-16 length of its value; e.g. printer "P1", port "USB1" and model
    // "M" give the lines /P2 "P1", /O4 "USB1" and /M1 "M", then /E for preferences or an empty
    // line.
    const std::string strOptions =
        platform::format("/P%d \"%s\"\n/O%d \"%s\"\n/M%d \"%s\"\n%s", Utf16Length(m_strPrinterName),
                         m_strPrinterName.c_str(), Utf16Length(m_strPortName), m_strPortName.c_str(),
                         Utf16Length(m_strModelId), m_strModelId.c_str(), bPreferences ? "/E" : "");
    // The options are written to a file in UTF-16, and the command built from the program and that
    // file starts the child.
    const std::optional<std::filesystem::path> file = WriteOptionFileString(platform::utf8_to_utf16(strOptions));
    if (!file) return false;
    const std::optional<std::string> strCommand = OptionFileCommand(strProgram, *file);
    TrayLog("CMainFrame::StartVQRExe", strCommand.value_or("").c_str());
    return StartWithOptionFile(strCommand, *file);
}

bool CMainFrame::StartExe(const std::string& strCommandLine) {
    // The tray program never waits for its children.
    return platform::Process::start(strCommandLine).has_value();
}

void CMainFrame::OnStatusOrPreferences(bool bPreferences) {
    std::string strProgram;
    GetModulePath(m_strDriverName, m_strModelId, m_strPrinterName, "K_SRUN", "VQRVIEW1.EXE", strProgram);
    // An empty program path or a failed start shows the matching cannot-open message.
    if (strProgram.empty() || !StartVQRExe(strProgram, bPreferences)) {
        ShowMessage(bPreferences ? m_strNoPreferences : m_strNoStatusWindow);
    }
}

void CMainFrame::DisableIconReg() {
    // Without a target key nothing is written; otherwise TrayIconEnable 0 makes LoadRegSet fail at
    // the next start.
    const std::optional<std::string> strKey = FindTargetKey(TargetNameOf(m_strPrinterName, m_strPortName));
    if (!strKey) return;
    m_pAddinRegistry->OpenKey(HKEY_CURRENT_USER, *strKey, KEY_ALL_ACCESS).WriteDword("TrayIconEnable", 0);
}

// Reached from WM_DESTROY. Each part is released once and reset, so the destructor finds nothing
// left to clear; ChkDelPrn runs last and cleans up the registry if the printer no longer opens.
void CMainFrame::DestroyWindow() {
    ui::kill_timer(m_hWnd, TIMER_MASK_CHECK);
    if (m_hMapFile) {
        ClearMapSlot(m_hMapFile, m_strPrinterName, m_strPortName, MAP_KIND_TRAY);
        m_hMapFile.reset();
    }
    if (m_bIconShown) {
        ui::NotifyIconData data;
        data.hwnd = m_hWnd;
        ui::shell_notify_icon(ui::NIM_DELETE, data);
        m_bIconShown = false;
    }
    if (m_hMenu != 0) {
        ui::destroy_menu(m_hMenu);
        m_hMenu = 0;
    }
    ui::kill_timer(m_hWnd, TIMER_PRINTER_CHECK);
    ChkDelPrn();
}

ui::LResult CMainFrame::WindowProc(ui::Uint uMsg, ui::WParam wParam, ui::LParam lParam) {
    switch (uMsg) {
    case ui::WM_COMMAND: {
        // The command id is the low word of wParam.
        const int nId = static_cast<int>(wParam & 0xFFFF);
        if (nId == IDM_TRAY_STATUS) {
            OnStatusOrPreferences(false);
        } else if (nId == IDM_TRAY_PREFERENCES) {
            OnStatusOrPreferences(true);
        } else if (nId >= IDM_TRAY_EXTRA_FIRST && nId <= IDM_TRAY_COMMAND_LAST) {
            OnUniAux(nId);
        }
        break;
    }
    case ui::WM_TIMER:
        OnTimer(static_cast<ui::Uint>(wParam));
        break;
    case ui::WM_MEASUREITEM:
        OnMeasureItem(*reinterpret_cast<ui::MeasureItem*>(lParam));
        break;
    case ui::WM_DRAWITEM:
        OnDrawItem(*reinterpret_cast<const ui::DrawItem*>(lParam));
        break;
    case WM_TRAY_NOTIFY:
        OnNotifyIcon(lParam);
        break;
    case WM_TRAY_SHOWICON:
        // The icon changes only when TrayIconSelected can be read; otherwise the current icon
        // stays.
        if (const auto dwSelected =
                m_pAddinRegistry->OpenKey(HKEY_CURRENT_USER, m_strTargetKey, KEY_READ).ReadDword("TrayIconSelected")) {
            m_dwIconSelected = *dwSelected;
            ShowIcon(false);
        }
        break;
    // WM_CLOSE is only logged; def_window_proc below then destroys the window, which brings
    // WM_DESTROY.
    case ui::WM_CLOSE:
        TrayLog("WM_CLOSE");
        break;
    case ui::WM_DESTROY:
        TrayLog("WM_DESTROY");
        m_cUtyCall.CheckUtyCall(true);
        DestroyWindow();
        // Ends the message loop once the cleanup is done.
        ui::post_quit_message(0);
        break;
    default:
        break;
    }
    // Every message, handled here or not, also goes to the default procedure.
    return ui::def_window_proc(m_hWnd, uMsg, wParam, lParam);
}

namespace {

ui::LResult FrameWindowProc(ui::Hwnd hWnd, ui::Uint uMsg, ui::WParam wParam, ui::LParam lParam) {
    // User data is 0 before Create stores the frame and after the destructor clears it; those
    // messages get only default handling.
    auto* pFrame = reinterpret_cast<CMainFrame*>(ui::user_data(hWnd));
    if (pFrame == nullptr) return ui::def_window_proc(hWnd, uMsg, wParam, lParam);
    return pFrame->WindowProc(uMsg, wParam, lParam);
}

}  // namespace

}  // namespace vqr
