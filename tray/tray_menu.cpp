// The tray icon's menu: the extra items a driver installation defines, their drawing, what each
// kind of item does when chosen, and the icon's mouse events.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "foundation/cmdline/option_file.h"
#include "foundation/config/dat_reader.h"
#include "foundation/config/reg_paths.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/tray_log.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/shell.h"
#include "platform/ui/window_ops.h"
#include "tray/main_frame.h"
#include "tray/text_limits.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// ParseSeparators keeps at most this many numbers; later ones are dropped.
constexpr std::size_t kMaxSeparators = 79;
// OnMeasureItem and OnDrawItem share these four sizes, so a change to one must keep the measured
// width and the drawing in step.
constexpr int kBitmapMargin = 4;
constexpr int kTextGap = 10;
constexpr int kNoBitmapOffset = 20;
constexpr int kShieldInset = 5;

// The file name of a path: the text after its last separator.
std::string FileNameOf(std::string_view strPath) {
    // A path without any separator gives an empty name, which IsInkOrderMenu treats as no match.
    const std::size_t nSlash = strPath.find_last_of("/\\");
    return nSlash == std::string_view::npos ? std::string() : std::string(strPath.substr(nSlash + 1));
}

// Where the parameters of a command text begin: the first "/" that starts a word (paths here are
// written with "/" too, so one inside a path is not taken); npos when there is none.
std::size_t ParameterSlash(std::string_view strText) {
    // For example, "C:/x/a.exe /S /Q" gives the index of the "/" before "S"; "a.exe" gives npos.
    const std::size_t n = strText.find(" /");
    return n == std::string_view::npos ? n : n + 1;
}

// "Separators": decimal numbers split at commas; a part that is not a number or overflows is 0.
std::vector<int> ParseSeparators(const std::string& strList) {
    std::vector<int> aNumbers;
    std::size_t nStart = 0;
    // The loop runs once even for an empty list, so "" gives {0}; "3,,x" gives {3,0,0} and "2,"
    // gives {2,0}.
    while (nStart <= strList.size() && aNumbers.size() < kMaxSeparators) {
        const std::size_t nComma = std::min(strList.find(',', nStart), strList.size());
        const std::string strPart = strList.substr(nStart, nComma - nStart);
        errno = 0;
        const long lValue = std::strtol(strPart.c_str(), nullptr, 10);
        // INT_MAX and INT_MIN themselves also become 0.
        aNumbers.push_back(errno == ERANGE || lValue >= INT_MAX || lValue <= INT_MIN ? 0 : static_cast<int>(lValue));
        nStart = nComma + 1;
    }
    return aNumbers;
}

}  // namespace

// Reads the value named by the decimal id, e.g. "925", under the driver key's Menu subkey; an
// empty text means the id has no item.
std::string CMainFrame::CommandText(int nId) const {
    DatReader cDatReader;
    return cDatReader.GetPrivateRegString(DatSource::Of(m_strPrinterName, m_strDriverName),
                                          DriverKeyPath(m_strDriverName) + "\\Menu", std::to_string(nId));
}

// Finds only ids that AddExMenu stored; the first match wins.
const CMainFrame::ExMenuItem* CMainFrame::FindExItem(int nId) const {
    for (const ExMenuItem& item : m_aExMenu) {
        if (item.nId == nId) return &item;
    }
    return nullptr;
}

// Both resource modules must be loaded before this is called, since they are dereferenced without
// a check. Returns false on the first text too long for the tray buffer.
bool CMainFrame::AddExMenu(ui::Hmenu hMenu) {
    TrayLog("CMainFrame::AddExMenu");
    ui::append_menu(hMenu, ui::MF_SEPARATOR, 0, "");
    std::string strDepExe;
    GetDepExeName(strDepExe);
    const bool bInkOrder = IsEnableInkOrder();
    int nInkOrderId = 0;
    // Only the first id whose command names the DepExe file is taken as the ink-order item.
    for (int nId = IDM_TRAY_EXTRA_FIRST; nId <= IDM_TRAY_EXTRA_LAST && nInkOrderId == 0; ++nId) {
        if (IsInkOrderMenu(nId, strDepExe)) nInkOrderId = nId;
    }
    DatReader cDatReader;
    const std::vector<int> aSeparators = ParseSeparators(cDatReader.GetPrivateRegString(
        DatSource::Of(m_strPrinterName, m_strDriverName), DriverKeyPath(m_strDriverName) + "\\Menu", "Separators"));
    std::size_t nSeparator = 0;
    int nCount = 0;
    // The items are drawn often; which one is the driver update is decided once.
    std::string strUpdateName;
    const bool bHasUpdate = GetDriverUpdateExeName(strUpdateName, nullptr);
    for (int nId = IDM_TRAY_EXTRA_FIRST; nId <= IDM_TRAY_EXTRA_LAST; ++nId) {
        const std::string strCommand = CommandText(nId);
        if (strCommand.empty()) continue;
        TrayLog("ValueName", strCommand.c_str());
        std::string strText = m_cResModule->string(nId);
        TrayLog("MenuName", strText.c_str());
        // A hidden ink-order item is skipped like one without a string resource, so it does not
        // count toward the separator numbers.
        if (nId == nInkOrderId && !bInkOrder) strText.clear();
        if (strText.empty()) continue;
        ++nCount;
        // The numbers are 1-based counts of shown items and must ascend, since only the next one
        // is checked. For example, "2" with items 920, 921 and 925 shown puts a separator before
        // 921.
        if (nSeparator < aSeparators.size() && aSeparators[nSeparator] == nCount) {
            ui::append_menu(hMenu, ui::MF_SEPARATOR, 0, "");
            ++nSeparator;
        }
        if (!FitsTrayBuffer(strText)) return false;
        // The bitmap shares the item's id. A missing or undecodable bitmap leaves cBitmap empty,
        // and the item is drawn with kNoBitmapOffset.
        const auto bytes = m_cBmpModule->data(platform::res::ResourceType::Bitmap, nId);
        m_aExMenu.push_back({nId, bytes ? ui::Image::decode(*bytes) : std::nullopt, strText,
                             bHasUpdate && IsDriverUpdateMenu(nId, strUpdateName)});
        // The text kept in m_aExMenu is what measuring and drawing use; a failed append is only
        // logged.
        const bool bAppended = ui::append_menu(hMenu, ui::MF_OWNERDRAW, static_cast<std::uintptr_t>(nId), strText);
        TrayLog("AppendMenu", bAppended ? 1 : 0);
    }
    return true;
}

bool CMainFrame::GetDepExeName(std::string& strName) const {
    const std::string strDepExe = GetDriverValue(m_strDriverName, m_strPrinterName, "DepExe");
    if (strDepExe.empty()) return false;
    // The name is uppercased so IsInkOrderMenu compares without regard to case.
    strName = platform::ascii_upper(FileNameOf(strDepExe));
    return true;
}

bool CMainFrame::IsEnableInkOrder() const {
    // m_pAddinRegistry must already be set through SetAddinRegistry; ink-order is enabled only
    // when its key opens for reading under HKEY_LOCAL_MACHINE.
    return m_pAddinRegistry->OpenKey(HKEY_LOCAL_MACHINE, InkOrderKeyPath(m_strDriverName), KEY_READ).IsOpen();
}

bool CMainFrame::IsInkOrderMenu(int nId, const std::string& strFileName) const {
    if (strFileName.empty()) return false;
    const RegistryKey cMenu(HKEY_LOCAL_MACHINE, DriverKeyPath(m_strDriverName) + "\\Menu");
    // When the HKEY_LOCAL_MACHINE Menu key opens, its value is used even if empty; CommandText is
    // used only when the key does not open. Both the file name and "MENU" must appear.
    const std::string strText =
        platform::ascii_upper(cMenu.isOpen() ? cMenu.readString(std::to_string(nId)) : CommandText(nId));
    return strText.find(strFileName) != std::string::npos && strText.find("MENU") != std::string::npos;
}

bool CMainFrame::GetDriverUpdateExeName(std::string& strName, std::string* pstrDirectory) const {
    const std::string strPath = GetDriverValue(m_strDriverName, m_strPrinterName, "DriverUpdateName");
    if (strPath.empty()) return false;
    const std::size_t nSlash = strPath.find_last_of("/\\");
    strName = platform::ascii_upper(nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1));
    if (pstrDirectory != nullptr)
        *pstrDirectory = nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
    return true;
}

bool CMainFrame::IsDriverUpdateMenu(int nId, const std::string& strFileName) const {
    return !strFileName.empty() && platform::ascii_upper(CommandText(nId)).find(strFileName) != std::string::npos;
}

void CMainFrame::OnUniAux(int nId) {
    TrayLog("CMainFrame::OnAux : id", nId);
    const std::string strCommand = CommandText(nId);
    TrayLog("CMainFrame::OnAux : Param", strCommand.c_str());
    if (strCommand.empty()) return;
    // Ids from IDM_TRAY_SHELL_FIRST up are opened through the shell and skip the other checks.
    if (nId >= IDM_TRAY_SHELL_FIRST) return OpenShellItem(strCommand);

    TrayLog("CUtyCall::IsUtyCallMenu : csDatName", m_strDatPath.c_str());
    // UTILITY is read from the dat file's section named by the model id; a command holding it goes
    // to CUtyCall.
    const std::string strUtility = platform::profile::read_string(m_strDatPath, m_strModelId, "UTILITY", "");
    if (!m_strDriverName.empty() && !m_strModelId.empty() && !strUtility.empty() && FitsTrayBuffer(strUtility) &&
        strCommand.find(strUtility) != std::string::npos) {
        TrayLog("CMainFrame::OnUniAux : UtyCall Param", strCommand.c_str());
        m_cUtyCall.StartUtyCall(m_strPrinterName, strCommand);
        return;
    }
    std::string strUpdateName, strUpdateDir;
    // Here the command must hold the uppercased file name exactly as it is.
    if (GetDriverUpdateExeName(strUpdateName, &strUpdateDir) && strCommand.find(strUpdateName) != std::string::npos) {
        return RunDriverUpdate(strCommand, strUpdateDir);
    }
    RunProgram(strCommand);
}

void CMainFrame::RunDriverUpdate(const std::string& strCommand, const std::string& strDirectory) const {
    TrayLog("DriverUpdate(Unicode)");
    // The command text is the driver's format; "%s" is its only field.
    std::string strLine;
    for (std::size_t n = 0; n < strCommand.size(); ++n) {
        if (strCommand.compare(n, 2, "%s") == 0) {
            strLine += strDirectory;
            // Skips the "s" of the field.
            ++n;
        } else {
            strLine += strCommand[n];
        }
    }
    TrayLog("CmdLine", strLine.c_str());
    const std::size_t nSlash = ParameterSlash(strLine);
    std::string strProgram = strLine.substr(0, nSlash);
    while (!strProgram.empty() && strProgram.back() == ' ') strProgram.pop_back();
    const std::string strParams = nSlash == std::string::npos ? std::string() : strLine.substr(nSlash);
    TrayLog("Driver update exe", strProgram.c_str());
    TrayLog("Driver update param", strParams.c_str());
    ui::shell_open(strProgram, strParams);
}

void CMainFrame::RunProgram(const std::string& strCommand) {
    // The port is refreshed first, and a failure runs nothing.
    if (!RefreshPortName()) return;
    TrayLog("m_szPrinterName", m_strPrinterName.c_str());
    TrayLog("m_szPortName", m_strPortName.c_str());
    TrayLog("m_szModelID", m_strModelId.c_str());
    TrayLog("m_szDriverName", m_strDriverName.c_str());
    const std::size_t nBlank = strCommand.find(' ');
    // A command without a blank is started as it stands, with no option file.
    if (nBlank == std::string::npos) {
        StartExe(strCommand);
        return;
    }
    // For example, "tool.exe /X" writes "/X" followed by the /P, /M, /D and /O lines as UTF-16
    // into an option file, and starts "tool.exe" with that file.
    const std::string strText = platform::format("%s\n/P \"%s\"\n/M \"%s\"\n/D \"%s\"\n/O \"%s\"",
                                                 strCommand.substr(nBlank + 1).c_str(), m_strPrinterName.c_str(),
                                                 m_strModelId.c_str(), m_strDriverName.c_str(), m_strPortName.c_str());
    TrayLog("CMainFrame::OnUniAux : command line", strText.c_str());
    const std::optional<std::filesystem::path> file = WriteOptionFileString(platform::utf8_to_utf16(strText));
    if (!file) return;
    StartWithOptionFile(OptionFileCommand(strCommand.substr(0, nBlank), *file), *file);
}

void CMainFrame::OpenShellItem(const std::string& strCommand) const {
    TrayLog("over ID:950 param", strCommand.c_str());
    std::string strFile = strCommand, strParams;
    // "|" splits file from parameters when present. Otherwise the split is at " /"; e.g.
    // "a.pdf|page" gives "a.pdf" and "page". Both parts are trimmed.
    if (const std::size_t nBar = strCommand.find('|'); nBar != std::string::npos) {
        strFile = strCommand.substr(0, nBar);
        strParams = strCommand.substr(nBar + 1);
    } else if (const std::size_t nSlash = ParameterSlash(strCommand); nSlash != std::string::npos) {
        strFile = strCommand.substr(0, nSlash);
        strParams = strCommand.substr(nSlash);
    }
    strFile = std::string(platform::trim(strFile));
    strParams = std::string(platform::trim(strParams));
    TrayLog("ExeName", strFile.c_str());
    TrayLog("parameter", strParams.c_str());
    ui::shell_open(strFile, strParams);
}

void CMainFrame::OnMeasureItem(ui::MeasureItem& item) const {
    const ExMenuItem* pItem = FindExItem(static_cast<int>(item.itemId));
    // Ids not in m_aExMenu are left for the menu's own measuring.
    if (pItem == nullptr) return;
    // The text, the check mark's width, and the room the drawing keeps before and after the text
    // (the menu adds none of its own here).
    const int iTextOffset = pItem->cBitmap ? pItem->cBitmap->width() + kBitmapMargin : kNoBitmapOffset;
    // For example, a text 60 wide, a check mark 15 wide and a 16-wide bitmap give 60 + 15 + 20 +
    // 20 = 115.
    item.itemWidth = ui::text_extent(pItem->strText, ui::default_gui_font()).x +
                     ui::get_system_metrics(ui::SM_CXMENUCHECK) + iTextOffset + 2 * kTextGap;
    item.itemHeight = ui::get_system_metrics(ui::SM_CYMENU);
}

void CMainFrame::OnDrawItem(const ui::DrawItem& item) const {
    const ExMenuItem* pItem = FindExItem(static_cast<int>(item.itemId));
    if (pItem == nullptr || item.painter == nullptr) return;
    TrayLog("CMainFrame::OnDrawItem ExMenuDrawn", pItem->nId);
    const bool bSelected = (item.itemState & ui::ODS_SELECTED) != 0;
    // A selected item is painted in the highlight colours, any other in the menu colours.
    const ui::ColorRef crFill = ui::get_sys_color(bSelected ? ui::COLOR_HIGHLIGHT : ui::COLOR_MENU);
    const ui::ColorRef crText = ui::get_sys_color(bSelected ? ui::COLOR_HIGHLIGHTTEXT : ui::COLOR_MENUTEXT);
    const ui::Rect& rc = item.rcItem;
    item.painter->fill_rect(rc, crFill);
    int iTextOffset = kNoBitmapOffset;
    if (pItem->cBitmap) {
        const int cx = pItem->cBitmap->width(), cy = pItem->cBitmap->height();
        // Right-to-left menus put the bitmap at the right edge; the bitmap is centred vertically
        // in both cases.
        const int x = m_bRtl ? rc.right - kBitmapMargin - cx : rc.left + kBitmapMargin;
        const int y = rc.top + (rc.bottom - rc.top - cy) / 2;
        item.painter->image(ui::Rect{x, y, x + cx, y + cy}, *pItem->cBitmap);
        iTextOffset = cx + kBitmapMargin;
        if (pItem->bDriverUpdate) {
            TrayLog("DriverUpdateMenuDrawn");
            // For example, a 16×16 bitmap gives a 12×12 shield area at 5,5 inside it, with an icon
            // of size 12.
            const int cxShield = std::max(cx - kBitmapMargin, 1), cyShield = std::max(cy - kBitmapMargin, 1);
            const int xShield = m_bRtl ? x + cx - kShieldInset - cxShield : x + kShieldInset;
            const int yShield = y + kShieldInset;
            item.painter->image(ui::Rect{xShield, yShield, xShield + cxShield, yShield + cyShield},
                                ui::small_shield_icon(std::min(cxShield, cyShield)));
        }
    }
    ui::Rect rcText = rc;
    ui::Uint uFormat = ui::DT_SINGLELINE | ui::DT_VCENTER;
    if (m_bRtl) {
        // The text starts the bitmap offset plus kTextGap in from the leading edge, and is
        // right-aligned for right-to-left.
        rcText.right = rc.right - iTextOffset - kTextGap;
        uFormat |= ui::DT_RIGHT;
    } else {
        rcText.left = rc.left + iTextOffset + kTextGap;
    }
    item.painter->text(rcText, pItem->strText, ui::default_gui_font(), crText, uFormat);
}

void CMainFrame::OnNotifyIcon(ui::LParam lMouseMessage) {
    switch (static_cast<ui::Uint>(lMouseMessage)) {
    case ui::WM_LBUTTONDBLCLK:
        // The double-click opens the status window, not preferences, in icon-install mode or while
        // ChkDelPrn holds; otherwise the program is closed.
        if (m_bIconInstall || ChkDelPrn()) {
            OnStatusOrPreferences(false);
        } else {
            TrayLog("Post WM_CLOSE(1)");
            ui::post_message(m_hWnd, ui::WM_CLOSE, 0, 0);
        }
        break;
    case ui::WM_RBUTTONDOWN: {
        if (!m_bIconInstall && !ChkDelPrn()) {
            TrayLog("Post WM_CLOSE(2)");
            ui::post_message(m_hWnd, ui::WM_CLOSE, 0, 0);
            break;
        }
        // The window is brought forward and focused before the popup is opened.
        ui::set_foreground_window(m_hWnd);
        ui::set_focus(m_hWnd);
        // The hidden close gesture.
        if (ui::is_key_down(ui::VK_CONTROL) && ui::is_key_down(ui::VK_SHIFT) && ui::is_key_down(ui::VK_SPACE)) {
            TrayLog("Post WM_CLOSE(3)");
            ui::post_message(m_hWnd, ui::WM_CLOSE, 0, 0);
            break;
        }
        const ui::Point pt = ui::get_cursor_pos();
        // m_hMenu must be loaded; its first submenu is shown at the cursor.
        ui::track_popup_menu(ui::get_sub_menu(m_hMenu, 0), ui::TPM_LEFTALIGN | ui::TPM_RIGHTBUTTON, pt.x, pt.y, m_hWnd);
        break;
    }
    // Other mouse messages on the icon are ignored.
    default:
        break;
    }
}

}  // namespace vqr
