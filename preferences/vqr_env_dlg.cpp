/*
 * Runs the environment preferences dialog for one printer. On open it claims a slot in a shared
 * map, so only one such dialog runs per printer and port. It fills the sound, tray,
 * notification-list and shared-monitoring controls from per-printer registry values, seeding any
 * missing value from the data file. On OK it writes the values back and switches shared
 * monitoring, installing or removing the service program to match. Context help maps a control to
 * a topic through HelpTable and HelpAreas, shows a one-entry menu and opens the HTML help.
 * WM_DESTROY frees the map slot claimed in OnInitDialog.
 */
#include "preferences/vqr_env_dlg.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "foundation/config/target_keys.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "link/check_bid.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "platform/ui/controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "preferences/service_program.h"
#include "preferences/wait_dlg.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// Links a status item number to the string id of its list label.
struct NTFYITEM {
    int iItemNo;  // 0 ends the table
    int iLabelId;
};

// Notification items, by the item numbers of the status classification.
const NTFYITEM g_NtfyItemTable[] = {
    {12, IDS_NTFY_ITEM12}, {11, IDS_NTFY_ITEM11}, {9, IDS_NTFY_ITEM9}, {501, IDS_NTFY_ITEM501}, {0, 0},
};

constexpr const char* NOTIFY_SUBKEY = "Notify";
// Sentinel for a missing value, used with registry reads and with GetDriverDword.
constexpr std::uint32_t VALUE_MISSING = 0xFFFFFFFFu;
// Position i of a style button maps to TrayIconSelected value i + 1 and to bitmap IDB_TRAY_NONE +
// 1 + i.
constexpr int TRAY_STYLE_IDS[] = {IDC_TRAY_STYLE1, IDC_TRAY_STYLE2, IDC_TRAY_STYLE3};
// 20 waits of 500 ms bound the wait for a service's removal at 10 seconds.
constexpr int SERVICE_REMOVE_WAITS = 20;
constexpr Uint SERVICE_REMOVE_WAIT_MS = 500;
// Command id the popup menu returns when its only entry is chosen; 0 means the menu was dismissed.
constexpr std::uintptr_t ID_WHATS_THIS = 1;
constexpr int IDHELP = 9;

// Only exactly 1 counts as on: 2 and the missing sentinel both give 0.
std::uint32_t ZeroOrOne(std::uint32_t dwValue) { return dwValue == 1 ? 1 : 0; }

}  // namespace

CVqrEnvDlg::CVqrEnvDlg(const ENVDLGPARAM& param, Hwnd hOwner, int iTemplateId)
    : CDialogBase(iTemplateId, hOwner, param.pResource), m_Param(param) {}

// Without a module every label and caption string is empty.
std::string CVqrEnvDlg::LoadString(int iId) const { return m_pModule ? m_pModule->string(iId) : std::string(); }

// Answers 1 for handled messages. Unhandled commands and messages answer 0 so the default
// processing applies.
LResult CVqrEnvDlg::DialogProc(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_COMMAND:
        switch (ui::loword(wParam)) {
        case ui::IDOK:
            OnOK();
            return 1;
        case ui::IDCANCEL:
            // Cancel ends without writing anything.
            EndDialog(ui::IDCANCEL);
            return 1;
        case IDC_DEFAULT_BTN:
            OnDefault();
            return 1;
        case IDHELP:
            OpenHelp(0);
            return 1;
        case IDC_TRAY_CHECK:
        case IDC_TRAY_STYLE1:
        case IDC_TRAY_STYLE2:
        case IDC_TRAY_STYLE3:
            OnTrayChanged();
            return 1;
        default:
            return 0;
        }
    case ui::WM_CONTEXTMENU:
        // lParam carries the click's screen x in its low word and y in its high word.
        return OnContextMenu(static_cast<Hwnd>(wParam), ui::loword(static_cast<std::uintptr_t>(lParam)),
                             ui::hiword(static_cast<std::uintptr_t>(lParam)));
    case ui::WM_HELP:
        return OnHelpInfo(static_cast<int>(wParam));
    case ui::WM_DESTROY:
        // The slot is cleared only if OnInitDialog claimed it, and it is marked free so it is
        // cleared only once.
        if (m_bRegistered) ClearMapSlot(m_hMap, m_Param.strPrinterName, m_Param.strPortName, MAP_KIND_PREFERENCE);
        m_bRegistered = false;
        return 0;
    default:
        return 0;
    }
}

bool CVqrEnvDlg::OnInitDialog() {
    TraceScope scope("CVqrEnvDlg::OnInitDialog");
    std::uint32_t hOther = 0;
    // Anything other than MAP_REGISTERED ends the dialog. MAP_RUNNING means a dialog for this
    // printer and port is already open, so it is brought to the front through hOther instead.
    const int iCheck =
        MultiExecuteCheck(m_Param.strPrinterName, m_Param.strPortName, MAP_KIND_PREFERENCE, m_hWnd, &hOther, &m_hMap);
    if (iCheck != MAP_REGISTERED) {
        if (iCheck == MAP_RUNNING) ui::set_foreground_window(hOther);
        EndDialog(ui::IDCANCEL);
        return false;
    }
    m_bRegistered = true;

    const std::string& strDat = m_Param.strDataFile;
    // A case-sensitive match: only "SMART" exactly marks a smart model.
    m_bSmartModel = platform::profile::read_string(strDat, m_Param.strSection, "KLWTYPE") == "SMART";
    // ShowSharedChk defaults to 1. A 0 hides the check, and with m_bShareOption false
    // InitialSharedCheck and OnOK skip all shared-monitoring work.
    if (platform::profile::read_int(strDat, m_Param.strSection, "ShowSharedChk", 1) == 0) {
        ui::show_window(ui::get_dlg_item(m_hWnd, IDC_SHARED_CHECK), ui::SW_HIDE);
        m_bShareOption = false;
    }

    // Help pages lie beside the resource module.
    if (const std::string strHelp = ReadLanguageString(strDat, "HelpFile"); !strHelp.empty() && m_pModule) {
        TraceWrite(scope, "Help file(from dat) = %s\n", strHelp.c_str());
        std::string strDir;
        GetInstallPath(m_Param.strDriverName, m_Param.strSection, m_Param.strPrinterName, strDir);
        m_strHelpFile = (std::filesystem::path(strDir) / strHelp).string();
    } else {
        // The driver's own help file is that of its property pages, not of this dialog.
        TraceWrite(scope, "Help file(from kldi) = %s\n", m_strHelpFile.c_str());
    }

    // The caption falls back to the port name when the dialog has no printer name.
    const std::string& strName = m_Param.strPrinterName.empty() ? m_Param.strPortName : m_Param.strPrinterName;
    ui::set_window_text(m_hWnd, LoadString(IDS_PREF_CAPTION) + " : " + strName);
    if (ReadLanguageInt(strDat, "SOUND", 0) == 0) {
        ui::show_window(ui::get_dlg_item(m_hWnd, IDC_SOUND_CHECK), ui::SW_HIDE);
        ui::show_window(ui::get_dlg_item(m_hWnd, IDC_SOUND_ICON), ui::SW_HIDE);
    }
    // The tray controls are loaded before OnTrayChanged runs inside GetFromReg. InitialSharedCheck
    // relies on m_bShareOption and m_bSmartModel having been set above.
    GetFromReg();
    InitialSharedCheck();
    // Logs 1 when a help file was found and 0 otherwise.
    TraceWrite(scope, "m_hWnd = %#x, GetWinType return value : %#x\n", m_hWnd, m_strHelpFile.empty() ? 0u : 1u);
    return true;
}

// bCreate asks for full access; otherwise the key is opened for read and write.
bool CVqrEnvDlg::OpenPrinterKey(RegistryKey& cKey, bool bCreate) const {
    return OpenTargetKey(TargetNameOf(m_Param.strPrinterName, m_Param.strPortName),
                         bCreate ? KEY_ALL_ACCESS : KEY_READ | KEY_WRITE, cKey);
}

// A missing value is taken from the data file (default 0) and written back, so later reads find
// it. For example, if TrayIconEnable is missing and the data file holds 1, the value 1 is written
// and returned. The outcome of the write does not change the result.
std::uint32_t CVqrEnvDlg::ReadPrinterDword(const RegistryKey& cKey, const char* pszName) const {
    std::uint32_t dwValue = cKey.readDwordOrMinusOne(pszName);
    if (dwValue == VALUE_MISSING) {
        dwValue = static_cast<std::uint32_t>(
            platform::profile::read_int(m_Param.strDataFile, m_Param.strSection, pszName, 0));
        cKey.writeDword(pszName, dwValue);
    }
    return dwValue;
}

void CVqrEnvDlg::GetFromReg() {
    RegistryKey cKey;
    OpenPrinterKey(cKey, true);
    ui::check_dlg_button(m_hWnd, IDC_SOUND_CHECK, ZeroOrOne(ReadPrinterDword(cKey, "SoundNotifyEnable")));
    ui::check_dlg_button(m_hWnd, IDC_TRAY_CHECK, ZeroOrOne(ReadPrinterDword(cKey, "TrayIconEnable")));
    const std::uint32_t dwSelected = ReadPrinterDword(cKey, "TrayIconSelected");
    // TrayIconSelected 2 checks STYLE2 only; 0 or a value above 3 leaves all three unchecked.
    for (int i = 0; i < 3; ++i)
        ui::check_dlg_button(m_hWnd, TRAY_STYLE_IDS[i], dwSelected == static_cast<std::uint32_t>(i + 1) ? 1 : 0);
    CreateNtfyList();
    // Sets the style buttons' enabled state and the picture to match the values just loaded.
    OnTrayChanged();
}

void CVqrEnvDlg::CreateNtfyList() {
    TraceScope scope("CVqrEnvDlg::CreateNtfyList");
    RegistryKey cKey, cNotify;
    OpenPrinterKey(cKey, true);
    // The notification values live in a Notify subkey of the printer's key under
    // HKEY_CURRENT_USER, which is created when missing.
    const std::optional<std::string> strKey = FindTargetKey(TargetNameOf(m_Param.strPrinterName, m_Param.strPortName));
    const std::string strNtfySubKey = strKey ? *strKey + "\\" + NOTIFY_SUBKEY : std::string();
    TraceWrite(scope, "strNtfySubKey = %s\n", strNtfySubKey.c_str());
    cNotify.open(HKEY_CURRENT_USER, strNtfySubKey, true);

    struct ROW {
        std::string strLabel;
        int iItemNo;
        bool bChecked;
    };
    std::vector<ROW> aRows;
    for (const NTFYITEM* pItem = g_NtfyItemTable; pItem->iItemNo != 0; ++pItem) {
        // Value names are three-digit item numbers ("009" for 9, "501" for 501), and the matching
        // data-file entries are "ITEM009" and "ITEM501".
        const std::string strValue = platform::format("%03d", pItem->iItemNo);
        std::uint32_t dwStatus = cNotify.readDwordOrMinusOne(strValue);
        if (dwStatus == VALUE_MISSING) {
            const std::string strDatEntry = platform::format("ITEM%03d", pItem->iItemNo);
            TraceWrite(scope, "strDatEntry = %s\n", strDatEntry.c_str());
            dwStatus = static_cast<std::uint32_t>(
                platform::profile::read_int(m_Param.strDataFile, m_Param.strSection, strDatEntry, 0));
            // As in ReadPrinterDword, a missing status is seeded from the data file and stored.
            const bool bWritten = cNotify.writeDword(strValue, dwStatus);
            TraceWrite(scope, "lRet = %d, Status = %u\n", bWritten ? 0 : 1, dwStatus);
        }
        // Only a status of exactly 1 shows as checked.
        aRows.push_back({LoadString(pItem->iLabelId), pItem->iItemNo, dwStatus == 1});
    }
    // Rows follow their labels' text order in the loaded language; stable sorting keeps table
    // order among equal labels.
    std::stable_sort(aRows.begin(), aRows.end(), [](const ROW& a, const ROW& b) { return a.strLabel < b.strLabel; });
    const Hwnd hList = ui::get_dlg_item(m_hWnd, IDC_NTFY_LIST);
    // The list and m_aNtfyItems are rebuilt together, so row i always carries item number
    // m_aNtfyItems[i]. SetToReg and OnDefault rely on this.
    ui::list_delete_all(hList);
    ui::list_set_checkboxes(hList, true);
    m_aNtfyItems.clear();
    for (const ROW& row : aRows) {
        const int iIndex = static_cast<int>(m_aNtfyItems.size());
        ui::list_insert_item(hList, iIndex, row.strLabel);
        ui::list_set_check(hList, iIndex, row.bChecked);
        m_aNtfyItems.push_back(row.iItemNo);
    }
}

// Resets only the sound check and the notification checks to the data file's values. The tray and
// shared controls keep their state, and nothing is stored until OK.
void CVqrEnvDlg::OnDefault() {
    const std::string& strDat = m_Param.strDataFile;
    ui::check_dlg_button(m_hWnd, IDC_SOUND_CHECK,
                         ZeroOrOne(static_cast<std::uint32_t>(
                             platform::profile::read_int(strDat, m_Param.strSection, "SoundNotifyEnable", 0))));
    const Hwnd hList = ui::get_dlg_item(m_hWnd, IDC_NTFY_LIST);
    for (std::size_t i = 0; i < m_aNtfyItems.size(); ++i) {
        const int iValue =
            platform::profile::read_int(strDat, m_Param.strSection, platform::format("ITEM%03d", m_aNtfyItems[i]), 0);
        ui::list_set_check(hList, static_cast<int>(i), iValue == 1);
    }
}

bool CVqrEnvDlg::SetToReg() {
    TraceScope scope("CVqrEnvDlg::SetToReg");
    RegistryKey cKey;
    if (!OpenPrinterKey(cKey, true)) return false;
    // If several style buttons are checked the last one wins; none checked stores 0.
    std::uint32_t dwSelected = 0;
    for (int i = 0; i < 3; ++i)
        if (ui::is_dlg_button_checked(m_hWnd, TRAY_STYLE_IDS[i]) == ui::BST_CHECKED)
            dwSelected = static_cast<std::uint32_t>(i + 1);
    // Each write comes before `&& bOk`, so every value is still attempted after an earlier
    // failure.
    bool bOk =
        cKey.writeDword("SoundNotifyEnable", ui::is_dlg_button_checked(m_hWnd, IDC_SOUND_CHECK) == ui::BST_CHECKED);
    bOk =
        cKey.writeDword("TrayIconEnable", ui::is_dlg_button_checked(m_hWnd, IDC_TRAY_CHECK) == ui::BST_CHECKED) && bOk;
    bOk = cKey.writeDword("TrayIconSelected", dwSelected) && bOk;
    RegistryKey cNotify;
    // The Notify subkey is first opened below the printer key, otherwise through FindTargetKey
    // under HKEY_CURRENT_USER. If both fail, false is returned after the main values were already
    // written.
    if (!cNotify.openSubkey(cKey, NOTIFY_SUBKEY, KEY_ALL_ACCESS)) {
        const std::optional<std::string> strKey =
            FindTargetKey(TargetNameOf(m_Param.strPrinterName, m_Param.strPortName));
        if (!strKey || !cNotify.open(HKEY_CURRENT_USER, *strKey + "\\" + NOTIFY_SUBKEY, true)) return false;
    }
    const Hwnd hList = ui::get_dlg_item(m_hWnd, IDC_NTFY_LIST);
    // Row i is stored under the number of m_aNtfyItems[i], whatever order the labels were sorted
    // into.
    for (std::size_t i = 0; i < m_aNtfyItems.size(); ++i)
        bOk = cNotify.writeDword(platform::format("%03d", m_aNtfyItems[i]),
                                 ui::list_get_check(hList, static_cast<int>(i)) ? 1 : 0) &&
              bOk;
    TraceWrite(scope, "Result : %d\n", bOk ? 1 : 0);
    return bOk;
}

void CVqrEnvDlg::OnTrayChanged() {
    const bool bEnable = ui::is_dlg_button_checked(m_hWnd, IDC_TRAY_CHECK) == ui::BST_CHECKED;
    // The style buttons are enabled only while the tray check is checked.
    for (const int iId : TRAY_STYLE_IDS) ui::enable_window(ui::get_dlg_item(m_hWnd, iId), bEnable);
    UpdateTrayPicture();
}

void CVqrEnvDlg::UpdateTrayPicture() {
    // Tray unchecked, or checked with no style selected, shows IDB_TRAY_NONE; checked with STYLE3
    // shows IDB_TRAY_NONE + 3.
    int iBitmap = IDB_TRAY_NONE;
    if (ui::is_dlg_button_checked(m_hWnd, IDC_TRAY_CHECK) == ui::BST_CHECKED) {
        for (int i = 0; i < 3; ++i)
            if (ui::is_dlg_button_checked(m_hWnd, TRAY_STYLE_IDS[i]) == ui::BST_CHECKED)
                iBitmap = IDB_TRAY_NONE + 1 + i;
    }
    // The bitmap module is preferred over the dialog's own module. A missing bitmap or one that
    // cannot be decoded leaves the picture as it was.
    const platform::res::ResourceModule* pBitmaps = m_Param.pBitmaps ? m_Param.pBitmaps : m_pModule;
    if (pBitmaps == nullptr) return;
    if (const auto bytes = pBitmaps->data(platform::res::ResourceType::Bitmap, iBitmap))
        if (const auto image = ui::Image::decode(*bytes))
            ui::set_picture(ui::get_dlg_item(m_hWnd, IDC_TRAY_PICTURE), *image);
}

bool CVqrEnvDlg::IsEnableSharedCheck() const {
    TraceScope scope("CVqrEnvDlg::IsEnableSharedCheck");
    const std::uint32_t dwType = GetDriverDword(m_Param.strDriverName, m_Param.strPrinterName, "SAgentType");
    // A SAgentType of 0 or a missing value means the shared check cannot be offered for a smart
    // model.
    if (dwType == 0 || dwType == VALUE_MISSING) {
        TraceWrite(scope, "0 == SAgentType\n");
        return false;
    }
    return true;
}

int CVqrEnvDlg::ChkSRP() const { return vqr::ChkSRP(m_Param.strServiceName); }

std::string CVqrEnvDlg::ServiceProgramSource() const {
    std::string strSource;
    GetServiceProgramPath(m_Param.strDriverName, m_Param.strSection, m_Param.strPrinterName, strSource);
    return strSource;
}

std::filesystem::path CVqrEnvDlg::InstalledServiceProgram() const {
    const std::string strSource = ServiceProgramSource();
    // The installed path is the folder plus the source's file name: a source "/a/b/srv" gives
    // folder / "srv".
    return ServiceProgramFolder(m_Param.strServiceName) / std::filesystem::path(strSource).filename();
}

int CVqrEnvDlg::SetSRP(bool bInstall) const {
    const std::string strSource = ServiceProgramSource();
    const std::filesystem::path destination = InstalledServiceProgram();
    // A folder that came out as "0" is a failed lookup, never a place to copy to.
    if (destination.string().rfind('0', 0) == 0) return -1;
    return vqr::SetSRP(bInstall, strSource, destination);
}

// With no service, it installs only when the agent is in use. With a service but no agent in use,
// it removes. With both and an outdated copy, it removes, polls up to 20 times every 500 ms until
// the service is gone, then installs the new copy. The reinstall runs even if the service has not
// gone by then.
void CVqrEnvDlg::UpdateServiceProgram(bool bAgentInUse) const {
    TraceScope scope("CVqrEnvDlg::UpdateServiceProgram");
    const int iService = ChkSRP();
    if (iService == SRP_NO_SERVICE) {
        if (bAgentInUse) SetSRP(true);
        return;
    }
    if (!bAgentInUse) {
        SetSRP(false);
        return;
    }
    if (IsServiceProgramCurrent(ServiceProgramSource(), InstalledServiceProgram())) return;
    TraceWrite(scope, "service program is out of date\n");
    SetSRP(false);
    for (int i = 0; i < SERVICE_REMOVE_WAITS && ChkSRP() != SRP_NO_SERVICE; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(SERVICE_REMOVE_WAIT_MS));
    SetSRP(true);
}

void CVqrEnvDlg::InitialSharedCheck() {
    const CCheckBid cCheckBid(m_Param.strDriverName, m_Param.strPrinterName);
    m_bSharedAtOpen = cCheckBid.IsMonitoringAllowed();
    ui::check_dlg_button(m_hWnd, IDC_SHARED_CHECK, m_bSharedAtOpen ? 1 : 0);
    if (!m_bShareOption) return;
    // A generation of 3 disables the check, as does a smart model whose SAgentType is 0 or
    // missing; the service program is then left untouched.
    const bool bBidi = cCheckBid.GetGeneration() != 3;
    if (!bBidi || (m_bSmartModel && !IsEnableSharedCheck())) {
        ui::enable_window(ui::get_dlg_item(m_hWnd, IDC_SHARED_CHECK), false);
        return;
    }
    // When the check is usable, the service program is brought in line with the monitoring state
    // found at open.
    UpdateServiceProgram(m_bSharedAtOpen);
}

void CVqrEnvDlg::OnOK() {
    TraceScope scope("CVqrEnvDlg::OnOK");
    // OK goes on to the sharing step and closes the dialog whatever SetToReg answers.
    SetToReg();
    const bool bShared = ui::is_dlg_button_checked(m_hWnd, IDC_SHARED_CHECK) == ui::BST_CHECKED;
    int iSwitched = 0;
    // The wait dialog runs only when the check differs from its state at open; its result is
    // compared with 1 below.
    if (m_bShareOption && bShared != m_bSharedAtOpen) {
        CWaitDlg cWait(m_hWnd, m_Param.strDriverName, m_Param.strPrinterName, m_pModule);
        iSwitched = cWait.Run(bShared ? SAGENT_ON : SAGENT_OFF);
    }
    if (m_bShareOption) {
        // The monitoring state is read again, after any switch.
        const bool bInUse = CCheckBid(m_Param.strDriverName, m_Param.strPrinterName).IsMonitoringAllowed();
        const int iService = ChkSRP();
        // Installs when there is no service and either the switch turned sharing on or monitoring
        // is allowed. Removes when a service exists and either monitoring is not allowed or the
        // switch turned sharing off. Example: the check goes from unchecked to checked, Run gives
        // 1 and no service exists, so the program is installed.
        if (iService == SRP_NO_SERVICE && ((bShared && iSwitched == 1) || bInUse)) SetSRP(true);
        else if (iService != SRP_NO_SERVICE && (!bInUse || (!bShared && iSwitched == 1))) SetSRP(false);
    }
    EndDialog(ui::IDOK);
}

void CVqrEnvDlg::OpenHelp(int iTopic) const {
    TraceScope scope("CVqrEnvDlg::OpenHelp");
    if (m_strHelpFile.empty()) {
        TraceWrite(scope, "Help file is not found\n");
        return;
    }
    // A ".hlp" file, in any letter case, is never opened; only HTML help is shown.
    if (platform::equals_nocase(std::filesystem::path(m_strHelpFile).extension().string(), ".hlp")) {
        TraceWrite(scope, "Classic help is not available\n");
        return;
    }
    TraceWrite(scope, "Help topic = 0X%04X\n", iTopic);
    // A topic of 0 or less opens the help file without a topic.
    if (!ui::open_html_help(m_strHelpFile, iTopic > 0 ? std::optional<int>(iTopic) : std::nullopt))
        TraceWrite(scope, "Help page cannot be opened\n");
}

int CVqrEnvDlg::PopUpHelpMenu(int x, int y) const {
    TraceScope scope("CVqrEnvDlg::PopUpHelpMenu");
    // TPM_RETURNCMD makes the tracking call return the chosen command id, or 0, instead of posting
    // it; the menu is destroyed right after.
    const ui::Hmenu hMenu = ui::create_popup_menu();
    ui::append_menu(hMenu, ui::MF_STRING, ID_WHATS_THIS, LoadString(IDS_WHATS_THIS));
    const Uint bTrack =
        ui::track_popup_menu(hMenu, ui::TPM_LEFTALIGN | ui::TPM_RIGHTBUTTON | ui::TPM_RETURNCMD, x, y, m_hWnd);
    ui::destroy_menu(hMenu);
    TraceWrite(scope, "bTrack = %u\n", bTrack);
    return static_cast<int>(bTrack);
}

LResult CVqrEnvDlg::OnContextMenu(Hwnd hCtrl, int x, int y) {
    // A click on the dialog itself looks up id 0, which no table row matches, so only the area
    // test can give it a topic.
    const int iCtrlId = hCtrl == m_hWnd ? 0 : ui::get_dlg_ctrl_id(hCtrl);
    std::optional<int> iTopic = FindHelpTopic(HelpTable(), iCtrlId);
    if (!iTopic) {
        const std::optional<ui::Rect> rcDialog = ui::get_window_rect(m_hWnd);
        // The click's screen point is made relative to the dialog's top-left and compared with
        // each listed control's rectangle. Every area is tested and the last one that contains the
        // point wins.
        for (const HELPTOPIC* pArea = HelpAreas(); rcDialog && pArea->iCtrlId != 0; ++pArea) {
            const std::optional<ui::Rect> rc = ui::get_window_rect(ui::get_dlg_item(m_hWnd, pArea->iCtrlId));
            const int cx = x - rcDialog->left, cy = y - rcDialog->top;
            if (rc && cx >= rc->left && cx <= rc->right && cy >= rc->top && cy <= rc->bottom) iTopic = pArea->iTopic;
        }
    }
    // Without a topic the message is left to default handling.
    if (!iTopic) return 0;
    // The help opens only when the menu's "What's this" entry is chosen.
    if (PopUpHelpMenu(x, y) == static_cast<int>(ID_WHATS_THIS)) OpenHelp(*iTopic);
    return 1;
}

LResult CVqrEnvDlg::OnHelpInfo(int iCtrlId) {
    // The OK, Cancel and help buttons open the help without a topic.
    if (iCtrlId == ui::IDOK || iCtrlId == ui::IDCANCEL || iCtrlId == IDHELP) {
        OpenHelp(0);
        return 1;
    }
    // Id 0 is looked up as the template id, whose row gives the dialog's own topic. Ids found in
    // no row fall back to HELP_CONTEXT_PREFERENCES.
    const std::optional<int> iTopic = FindHelpTopic(HelpTable(), iCtrlId == 0 ? m_iTemplateId : iCtrlId);
    OpenHelp(iTopic.value_or(HELP_CONTEXT_PREFERENCES));
    return 1;
}

}  // namespace vqr
