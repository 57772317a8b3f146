/*
 * Runs one printer's modal status window from opening to end. DoModal gathers names and library
 * state and builds the ink-order, session and status-info objects before the dialog runs.
 * OnInitDialog then registers the window as the printer's only status window, creates the status
 * thread, two command channels and the reset command, and sets up the watchdog, sound, view,
 * position and polling. It starts the threads last. DialogProc splits messages at WM_USER between
 * the window layer's and the window's own. EndProc sets m_bEnding first so late timer and status
 * messages are dropped, then stops everything.
 */
#include "status_window/detail/detail.h"

#include <algorithm>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/support_url.h"
#include "link/twapi_entry_points.h"
#include "platform/core/text.h"
#include "platform/ui/loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "progress/progress_messages.h"
#include "session/export_args.h"
#include "session/library_state.h"
#include "session/print_job_block.h"
#include "status_window/version_dialog/version_info_dlg.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// Read and written only through GetCurrentDetail and SetCurrentDetail below.
CDetail* g_pCurrentDetail = nullptr;

// Posted to itself after WM_INITDIALOG: the window layer shows a modal dialog once its
// initialisation is over, which the hidden-progress form must undo.
constexpr Uint WM_APPLYFORM = ui::WM_APP + 1;

// Appended to the system menu by SetUpFrame; WM_SYSCOMMAND with this id opens the version dialog.
constexpr Uint IDM_VERSION = 912;
// The watchdog posts WM_USERUPDATE with CALL_REASON_WATCHDOG when it fires.
constexpr int WATCHDOG_PERIOD_SECONDS = 45;
constexpr std::uint32_t AUTOCLEAR_STATUS_WINDOW = 0xFFFF3EFA;
// Read as a signed coordinate this lies far right of and below any work area, so PlaceWindow
// treats a missing stored position as off-screen and stores the default instead.
constexpr std::uint32_t POPUP_POS_DEFAULT = 0x70000000;
constexpr int CMD_PERIOD_MS = 1000;
// The trailing 0 ends the list; StartThreads passes the whole array's size, 8 bytes, alongside it.
constexpr std::uint32_t COMMAND_CHANNELS[] = {TW_CHANNEL_COMMAND, 0};
constexpr const char* NETWORK_TIMER_DEFAULT = "30";

// The link warnings: machine value and the message it shows.
struct LINKWARNINGROW {
    const char* pszValue;
    int iMessageId;
};
// The null row ends the walk in ShowLinkWarnings.
constexpr LINKWARNINGROW g_LinkWarningTable[] = {
    {"RST_FREPLACE", IDS_LINK_FREPLACE},
    {"ERR_TWAPIINUSE", IDS_LINK_INUSE},
    {"ERR_OTHERS", IDS_LINK_OTHERS},
    {nullptr, 0},
};

// A coordinate stored as a DWORD (two's complement for positions left of or above the screen).
int StoredCoordinate(std::uint32_t dwValue) { return static_cast<int>(static_cast<std::int32_t>(dwValue)); }

}  // namespace

// Static, so every CDetail in the process reads and writes the same value.
int CDetail::s_iLastStatusNo = 0;

CDetail* GetCurrentDetail() { return g_pCurrentDetail; }
void SetCurrentDetail(CDetail* pDetail) { g_pCurrentDetail = pDetail; }

CDetail::CDetail() : CDialogBase(IDD_STATUS_WINDOW, 0) {}

CDetail::~CDetail() = default;

LResult CDetail::DoModal(const std::string& strPrinterName, const std::string& strPortName,
                         const std::string& strModelID, const std::string& strDataFile, int iDialogType,
                         const void* pJobData, std::uint32_t dwJobDataSize,
                         const platform::res::ResourceModule* pModule) {
    TraceScope scope("CDetail::DoModal");
    m_iDialogType = iDialogType;
    m_pModule = pModule;
    m_JobData.clear();
    // Kept only for the progress forms, and only with more than 3 bytes: HandOver reads a 4-byte
    // size word from the front. The bytes are copied because SetFirstForm and HandOver use them
    // after DoModal's caller has returned.
    if (iDialogType == VQR_DLGTYPE_PROGRESS && pJobData != nullptr && dwJobDataSize > 3) {
        const auto* pBytes = static_cast<const std::uint8_t*>(pJobData);
        m_JobData.assign(pBytes, pBytes + dwJobDataSize);
    }
    TraceWrite(scope, "m_iDialogType = %d\n", m_iDialogType);

    m_strPrinterName = strPrinterName;
    m_strPortName = strPortName;
    m_strModelID = strModelID;
    m_strDataFile = strDataFile;
    const CBaseInfo info = GetLibraryState().CopyBaseInfo();
    m_strDriverName = info.GetDriverName();
    m_strMonitorKey = info.GetCurrentUserKey();
    // With no per-user key in the library state, the target key found for the printer/port pair is
    // used; it stays empty when none is found.
    if (m_strMonitorKey.empty())
        m_strMonitorKey = FindTargetKey(TargetNameOf(m_strPrinterName, m_strPortName)).value_or("");
    // Without a driver key nothing has been created yet, so returning here needs no clean-up.
    if (info.GetDriverKey().empty()) {
        ui::message_box(0, platform::res::module_string(pModule, IDS_NO_DRIVER_KEY),
                        platform::res::module_string(pModule, IDS_STATUS_CAPTION), ui::MB_OK | ui::MB_ICONWARNING);
        return ui::IDCANCEL;
    }
    m_pInkOrder = std::make_unique<CInkOrder>(info);
    // The status info is built on this session, so the session must be taken first.
    m_pSession = GetStatusSession(info);
    m_pStatusInfo = std::make_unique<CStatusInfo>(m_pSession);

    // A meter that cannot initialise ends the call before the dialog is created.
    if (m_ProgressMeter.Initialize(m_strPrinterName, m_strPortName) < 0) return ui::IDCANCEL;
    const LResult result = CDialogBase::DoModal();
    // A failed run (negative result) is reported as IDCANCEL, as the other failures are.
    return result < 0 ? LResult{ui::IDCANCEL} : result;
}

LResult CDetail::DialogProc(Uint uMsg, WParam wParam, LParam lParam) {
    // The window layer numbers its messages below WM_USER; the window's own start there.
    return uMsg < ui::WM_USER ? OnWindowMessage(uMsg, wParam, lParam) : OnOwnMessage(uMsg, wParam, lParam);
}

LResult CDetail::OnWindowMessage(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_TIMER:
        OnTimer(static_cast<Uint>(wParam));
        return 1;
    case ui::WM_COPYDATA: {
        const auto* pCopy = reinterpret_cast<const ui::CopyData*>(lParam);
        // A WM_COPYDATA with a null lParam is ignored but still answered with 1.
        if (pCopy != nullptr) OnCopyData(static_cast<const std::uint8_t*>(pCopy->lpData), pCopy->cbData);
        return 1;
    }
    case ui::WM_COMMAND:
        OnCommand(ui::loword(wParam));
        return 1;
    case ui::WM_SYSCOMMAND:
        // Other system commands return 0 and are left to default handling.
        if (wParam != IDM_VERSION) return 0;
        CVersionInfoDlg(m_hWnd, m_strDriverName, m_strModelID, m_strPrinterName, m_pModule).DoModal();
        return 1;
    case ui::WM_CLOSE:
        // Closing follows the system menu's Close item, which the form enables or greys.
        if ((ui::get_menu_state(ui::get_system_menu(m_hWnd, false), ui::SC_CLOSE, ui::MF_BYCOMMAND) & ui::MF_GRAYED) ==
            0) {
            EndWithCancel();
        }
        return 1;
    // The session is ending, so the window is torn down without EndDialog.
    case ui::WM_ENDSESSION:
        m_ProgressMeter.Destroy();
        EndProc();
        return 1;
    case ui::WM_POWERBROADCAST:
        // Only a suspend request closes the window; other power events return 0.
        if (wParam != ui::PBT_APMSUSPEND) return 0;
        m_ProgressMeter.Destroy();
        EndWithCancel();
        return 1;
    case ui::WM_MOVE:
        OnMove();
        return 0;
    case ui::WM_ENTERSIZEMOVE:
    case ui::WM_EXITSIZEMOVE:
        // m_bMoving is true from the start of a user move or size loop until its end.
        m_bMoving = uMsg == ui::WM_ENTERSIZEMOVE;
        return 0;
    case ui::WM_ACTIVATE:
        // When activated while hidden (the hidden-progress form), focus goes to the registered
        // wait dialog instead.
        if (ui::loword(wParam) != ui::WA_INACTIVE && !ui::is_window_visible(m_hWnd) && m_hWaitDlg != 0) {
            ui::set_foreground_window(m_hWaitDlg);
        }
        return 0;
    case ui::WM_DRAWITEM:
        return m_DialogView.DrawItem(*reinterpret_cast<const ui::DrawItem*>(lParam)) ? 1 : 0;
    default:
        return 0;
    }
}

LResult CDetail::OnOwnMessage(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    case WM_APPLYFORM:
        if (m_DialogView.GetDialogType() == VQR_DLGTYPE_HIDEPROGRESS) ui::show_window(m_hWnd, ui::SW_HIDE);
        return 1;
    case WM_USERADDJOB:
        // OnCopyData sends the option as wParam and the job id as lParam; AddPMJob takes them the
        // other way round.
        m_ProgressMeter.AddPMJob(static_cast<std::uint32_t>(lParam), static_cast<std::uint32_t>(wParam));
        return 1;
    case WM_USERDETAIL:
        OnUserDetail();
        return 1;
    case WM_USERPOPUP:
        OnUserPopup();
        return 1;
    case WM_TWSENDREV:
        OnTwSendRev(wParam, lParam);
        return 1;
    case WM_PROGRESSIF_STATUS:
        OnProgressStatus(wParam, lParam);
        return 1;
    case WM_PROGRESSIF_WAIT:
        OnProgressWait(wParam, lParam);
        return 1;
    case WM_RESULT_TWDEVICEID:
        OnStatusResult(CALL_REASON_DEVICE_ID, static_cast<int>(wParam));
        return 1;
    case WM_RESULT_TWSTCHANNEL:
        OnStatusResult(CALL_REASON_CHANNEL, static_cast<int>(wParam));
        return 1;
    case WM_RESULT_TWSTATUS:
        // While trouble-shooting runs, status replies are dropped; device-id and channel results
        // still pass.
        if (!m_bTroubleShoot) OnStatusResult(CALL_REASON_STATUS, static_cast<int>(wParam));
        return 1;
    case WM_USERUPDATE:
        UpdateStatus(static_cast<int>(wParam), static_cast<int>(lParam));
        return 1;
    case WM_WAITDLG_REGISTER:
        // The handle WM_ACTIVATE brings forward while the window is hidden.
        m_hWaitDlg = static_cast<Hwnd>(lParam);
        return 1;
    default:
        return 0;
    }
}

bool CDetail::OnInitDialog() {
    TraceScope scope("CDetail::OnInitDialog");
    // Registration comes first: a second window hands its request to the open one and ends before
    // creating any link objects.
    if (!RegisterWindow(scope) || !CreateLinkObjects()) {
        EndWithCancel();
        return false;
    }

    m_WatchDog.SetPeriodSecond(WATCHDOG_PERIOD_SECONDS);
    const Hwnd hWnd = m_hWnd;
    m_WatchDog.Wakeup(m_strPrinterName.empty() ? m_strPortName : m_strPrinterName,
                      [hWnd] { ui::post_message(hWnd, WM_USERUPDATE, CALL_REASON_WATCHDOG, 0); });

    m_pSound = std::make_unique<CStatusSound>(m_strDriverName, m_strModelID, m_strPrinterName, m_pModule);
    // Without a sound module the object is dropped; later users check m_pSound for null.
    if (!m_pSound->HasModule()) m_pSound.reset();
    SetUpFrame(scope);

    m_ProgressMeter.SetParameter(CProgressMeter::PM_PARAM_NOTICEWND, m_hWnd);
    m_ProgressMeter.SetParameter(CProgressMeter::PM_PARAM_AUTOCLEAR, AUTOCLEAR_STATUS_WINDOW);
    VIEWNAMES names;
    names.strPrinterName = m_strPrinterName;
    names.strPortName = m_strPortName;
    names.strMonitorKey = m_strMonitorKey;
    names.iInkColorNum = GetLibraryState().m_iInkColorNum;
    names.iSupportKind = GetSupportKind(m_strDriverName);
    if (!m_DialogView.Initialize(m_hWnd, m_pModule, names)) {
        EndWithCancel();
        return false;
    }

    // SetFirstForm turns the pop-up and progress requests into the detail or hidden-progress form
    // and sets auto-close and position saving, which PlaceWindow reads.
    SetFirstForm();
    TraceWrite(scope, "m_iDialogType = %d\n", m_iDialogType);
    m_DialogView.ShowView(false);
    m_DialogView.SetViewStatus(m_pPrinterStatus.get(), GetViewProgress());
    SetSoundStatus();
    m_DialogView.ChangeDialogType(m_iDialogType);
    // The view may settle on another type than asked, so the window follows the view's choice.
    m_iDialogType = m_DialogView.GetDialogType();
    PlaceWindow();
    m_DialogView.ShowForm();
    // Posted rather than handled now, so it runs after the window layer has shown the dialog and
    // can hide it again.
    ui::post_message(m_hWnd, WM_APPLYFORM, 0, 0);

    ReadPollingPeriods();
    // The communication-error grace period applies only to the detail form and only when the
    // library state gives it a nonzero time.
    if (m_iDialogType == VQR_DLGTYPE_DETAIL && GetLibraryState().m_iCommErrDisableTime != 0) {
        StartGracePeriod();
    } else {
        m_bStatusReady = true;
    }
    if (!m_strMonitorKey.empty()) m_pInkOrder->InitLevels(m_strMonitorKey);
    ClearInkOrderDisable();

    // The threads start last, so their first results find the view, status and timers ready.
    if (!StartThreads()) {
        EndWithCancel();
        return false;
    }
    TraceWrite(scope, "Exit CDetail::OnInitDialog\n");
    return true;
}

bool CDetail::RegisterWindow(const TraceScope& scope) {
    Hwnd hOpen = 0;
    const int iCheck = MultiExecuteCheck(m_strPrinterName, m_strPortName, MAP_KIND_STATUS, m_hWnd, &hOpen, &m_hMap);
    // Any other result means another window holds the slot; m_bAlreadyOpened then keeps EndProc
    // from clearing that window's slot.
    if (iCheck == MAP_REGISTERED) return true;
    TraceWrite(scope, "Dialog has already opened.\n");
    m_bAlreadyOpened = true;
    if (iCheck == MAP_FAILED) {
        ui::message_box(m_hWnd, platform::res::module_string(m_pModule, IDS_ALREADY_OPEN),
                        platform::res::module_string(m_pModule, IDS_STATUS_CAPTION), ui::MB_OK | ui::MB_ICONWARNING);
    } else {
        HandOver(hOpen);
    }
    return false;
}

void CDetail::SetUpFrame(const TraceScope& scope) {
    const ui::Hmenu hMenu = ui::get_system_menu(m_hWnd, false);
    const std::string strVersion = platform::res::module_string(m_pModule, IDS_VERSION_MENU);
    // The version item is added only when the module has its text.
    if (!strVersion.empty()) {
        ui::append_menu(hMenu, ui::MF_SEPARATOR, 0, "");
        ui::append_menu(hMenu, ui::MF_STRING, IDM_VERSION, strVersion);
    }
    ui::delete_menu(hMenu, ui::SC_SIZE, ui::MF_BYCOMMAND);
    ui::delete_menu(hMenu, ui::SC_MAXIMIZE, ui::MF_BYCOMMAND);
    if (m_pModule != nullptr) {
        if (const auto bytes = m_pModule->data(platform::res::ResourceType::Icon, IDI_STATUS_WINDOW)) {
            if (const auto icon = ui::Image::decode(*bytes)) ui::set_window_icon(m_hWnd, *icon);
        }
    }
    // The caption is the template's caption followed by the printer name, or the port name when
    // there is no printer name.
    const std::string strCaption =
        m_template->caption + " : " + (m_strPrinterName.empty() ? m_strPortName : m_strPrinterName);
    ui::set_window_text(m_hWnd, strCaption);
    TraceWrite(scope, "Caption = %s\n", strCaption.c_str());
}

void CDetail::HandOver(Hwnd hOpen) {
    // Pop-up requests are sent, progress requests pass the job record as WM_COPYDATA, and every
    // other type posts WM_USERDETAIL.
    switch (m_iDialogType) {
    case VQR_DLGTYPE_POPUP:
        ui::send_message(hOpen, WM_USERPOPUP, 0, 0);
        break;
    case VQR_DLGTYPE_PROGRESS:
    case VQR_DLGTYPE_HIDEPROGRESS:
        if (!m_JobData.empty()) {
            // The record's own size word is trusted only as far as the bytes we hold.
            std::uint32_t dwSize = 0;
            // DoModal kept at least 4 bytes, so this read stays inside the vector; the word is
            // taken in native byte order.
            std::copy_n(m_JobData.begin(), sizeof(dwSize), reinterpret_cast<std::uint8_t*>(&dwSize));
            ui::CopyData copy;
            // Example: a size word of 200 with 64 bytes held sends 64 bytes.
            copy.cbData = std::min<std::uint32_t>(dwSize, static_cast<std::uint32_t>(m_JobData.size()));
            copy.lpData = m_JobData.data();
            ui::send_message(hOpen, ui::WM_COPYDATA, m_hWnd, reinterpret_cast<LParam>(&copy));
        }
        break;
    default:
        ui::post_message(hOpen, WM_USERDETAIL, 0, 0);
        break;
    }
}

bool CDetail::CreateLinkObjects() {
    // All four link objects are named the same way: by printer name when there is one, else by
    // port name.
    const bool bByPrinter = !m_strPrinterName.empty();
    const int iKind = bByPrinter ? TW_NAME_PRINTER : TW_NAME_PORT;
    const std::u16string strName = platform::utf8_to_utf16(bByPrinter ? m_strPrinterName : m_strPortName);
    m_pTwStatus = std::make_unique<CDetailTwStatus>(iKind, strName.c_str());
    m_pCmdChnl = std::make_unique<CTwCmdChnl>(iKind, strName.c_str(), 0);
    m_pKtagRemainChnl = std::make_unique<CTwCmdChnl>(iKind, strName.c_str(), 0);
    // The reset command gets a channel of its own and works on this window's progress info and
    // meter.
    m_pResetCommand = std::make_unique<CResetCommand>(std::make_unique<CTwCmdChnl>(iKind, strName.c_str(), 0),
                                                      m_ProgressInfo, m_ProgressMeter, m_strPrinterName, m_strPortName);
    // Every object must have taken its name; the first that has not fails the window.
    if (!m_pTwStatus->HasName() || !m_pCmdChnl->HasName() || !m_pKtagRemainChnl->HasName() ||
        !m_pResetCommand->HasName()) {
        return false;
    }
    m_pTwStatus->Initialize(m_strPrinterName.c_str(), m_strPortName.c_str(), m_strModelID.c_str(),
                            bByPrinter ? m_strPrinterName.c_str() : m_strPortName.c_str());
    return true;
}

bool CDetail::StartThreads() {
    constexpr int iCommandBytes = sizeof(COMMAND_CHANNELS);
    // The && chain stops at the first start that does not return 1; EndWithCancel's EndProc then
    // stops whatever was already running.
    return m_pTwStatus->StartStatusThread(m_hWnd, nullptr, nullptr) == 1 &&
           m_pCmdChnl->StartBlockingThread(m_hWnd, COMMAND_CHANNELS, iCommandBytes, CMD_PERIOD_MS, nullptr, nullptr) ==
               1 &&
           m_pKtagRemainChnl->StartBlockingThread(m_hWnd, COMMAND_CHANNELS, iCommandBytes, CMD_PERIOD_MS, nullptr,
                                                  nullptr) == 1 &&
           m_pResetCommand->Start(m_hWnd, CMD_PERIOD_MS) == 1;
}

void CDetail::SetFirstForm() {
    TraceScope scope("CDetail::SetFirstForm");
    switch (m_iDialogType) {
    case VQR_DLGTYPE_POPUP:
        // A pop-up request runs as the detail form, but closes itself and remembers its position.
        m_bSavePopupPos = m_bAutoClose = true;
        SetDefStatus();
        m_iDialogType = VQR_DLGTYPE_DETAIL;
        TraceWrite(scope, "First dialog type : Popup\n");
        break;
    case VQR_DLGTYPE_PROGRESS:
    case VQR_DLGTYPE_HIDEPROGRESS:
        m_bSavePopupPos = m_bAutoClose = true;
        SetForcedStatus(STATUS_NO_NOT_YET);
        // The stored job record is replayed as if another window had sent it, so the first job is
        // added to the meter.
        OnCopyData(m_JobData.data(), m_JobData.size());
        m_iDialogType = VQR_DLGTYPE_HIDEPROGRESS;
        TraceWrite(scope, "First dialog type : ProgressMeter\n");
        break;
    default:
        // A plain detail request neither closes itself nor saves its position, so PlaceWindow
        // centres it.
        m_bSavePopupPos = m_bAutoClose = false;
        SetForcedStatus(STATUS_NO_NOT_YET);
        m_iDialogType = VQR_DLGTYPE_DETAIL;
        TraceWrite(scope, "First dialog type : Detail\n");
        break;
    }
}

void CDetail::PlaceWindow() {
    const std::optional<ui::Rect> rect = ui::get_window_rect(m_hWnd);
    if (!rect) return;
    // Only windows opened as pop-up or progress use the stored position; the rest are centred.
    if (!m_bSavePopupPos) {
        ui::center_window(m_hWnd);
        return;
    }
    const ui::Rect area = ui::screen_work_area();
    const int iWidth = rect->width();
    const int iHeight = rect->height();
    const bool bProgress = m_iDialogType == VQR_DLGTYPE_PROGRESS || m_iDialogType == VQR_DLGTYPE_HIDEPROGRESS;
    // Example: a 0,0,1920,1040 work area and a 400x300 progress window give a default of 1520,740,
    // the bottom-right corner; other forms default to the centre.
    const int iDefaultX = bProgress ? area.right - iWidth : area.left + (area.width() - iWidth) / 2;
    const int iDefaultY = bProgress ? area.bottom - iHeight : area.top + (area.height() - iHeight) / 2;

    const RegistryKey key(HKEY_CURRENT_USER, m_strMonitorKey, false, KEY_ALL_ACCESS);
    const int iStoredX = StoredCoordinate(key.readDword("PopupPOSX", POPUP_POS_DEFAULT));
    const int iStoredY = StoredCoordinate(key.readDword("PopupPOSY", POPUP_POS_DEFAULT));
    int iX = iStoredX;
    int iY = iStoredY;
    // A coordinate is replaced only when the window would lie wholly outside the work area: a
    // stored x of -200 with width 400 is kept, but -500 is not.
    if (iX >= area.right || iX + iWidth <= area.left) {
        iX = iDefaultX;
        // The default is written back so the next opening reads it.
        key.writeDword("PopupPOSX", static_cast<std::uint32_t>(iX));
    }
    if (iY >= area.bottom || iY + iHeight <= area.top) {
        iY = iDefaultY;
        key.writeDword("PopupPOSY", static_cast<std::uint32_t>(iY));
    }
    ui::move_window(m_hWnd, ui::Rect{iX, iY, iX + iWidth, iY + iHeight});
}

void CDetail::OnMove() {
    // Positions are saved only for forms that use them, and not once EndProc has begun.
    if (!m_bSavePopupPos || m_bEnding) return;
    const std::optional<ui::Rect> rect = ui::get_window_rect(m_hWnd);
    if (!rect) return;
    const RegistryKey key(HKEY_CURRENT_USER, m_strMonitorKey, false, KEY_ALL_ACCESS);
    key.writeDword("PopupPOSX", static_cast<std::uint32_t>(rect->left));
    key.writeDword("PopupPOSY", static_cast<std::uint32_t>(rect->top));
}

void CDetail::ReadPollingPeriods() {
    TraceScope scope("CDetail::ReadPollingPeriods");
    std::string strLocal = GetDriverValue(m_strDriverName, m_strPrinterName, "LocalMonitoringTimer");
    // An empty driver value falls back to the module's default text; the network period falls back
    // to "30".
    if (strLocal.empty()) strLocal = platform::res::module_string(m_pModule, IDS_POLLING_DEFAULT);
    std::string strNetwork = GetDriverValue(m_strDriverName, m_strPrinterName, "NetworkMonitoringTimer");
    if (strNetwork.empty()) strNetwork = NETWORK_TIMER_DEFAULT;
    const int iLocal = LeadingNumber(strLocal);
    const int iNetwork = LeadingNumber(strNetwork);
    // The local period is also stored under the per-user key, when there is one, as "Timer".
    if (!m_strMonitorKey.empty()) {
        RegistryKey(HKEY_CURRENT_USER, m_strMonitorKey, false, KEY_ALL_ACCESS)
            .writeDword("Timer", static_cast<std::uint32_t>(iLocal));
    }
    TraceWrite(scope, "LocalTimer = %d, NetWorkTimer = %d\n", iLocal, iNetwork);
    m_pTwStatus->SetInterval(iLocal, iNetwork);
}

void CDetail::StartGracePeriod() {
    m_bStatusReady = false;
    // Status stays not ready until IDT_COMMERR fires and EndGracePeriod runs.
    m_hCommErrTimer =
        ui::set_timer(m_hWnd, IDT_COMMERR, static_cast<Uint>(GetLibraryState().m_iCommErrDisableTime.load()));
}

void CDetail::EndGracePeriod() {
    // Safe to call without a running timer; it always leaves status ready.
    if (m_hCommErrTimer != 0) ui::kill_timer(m_hWnd, m_hCommErrTimer);
    m_hCommErrTimer = 0;
    m_bStatusReady = true;
}

void CDetail::OnTimer(Uint nIDEvent) {
    TraceScope scope("CDetail::OnTimer");
    if (nIDEvent == IDT_COMMERR) {
        EndGracePeriod();
    } else if (nIDEvent == IDT_WAIT) {
        // The wait timer is one-shot: killed on its first tick, then the stored job is posted as a
        // wait notice.
        ui::kill_timer(m_hWnd, IDT_WAIT);
        m_hWaitTimer = 0;
        ui::post_message(m_hWnd, WM_PROGRESSIF_WAIT, 0, static_cast<LParam>(m_dwWaitJob));
        TraceWrite(scope, "Exit CDetail::OnTimer nIDEvent == m_hWaitTimer\n");
    } else if (nIDEvent == CResetCommand::IDT_RESET_RETRY) {
        if (!m_bEnding) m_pResetCommand->OnRetryTimer();
    } else if (nIDEvent == IDT_PROGRESS) {
        // m_TimerFlag blocks a nested progress tick while the sent WM_PROGRESSIF_STATUS runs, so
        // the step never runs twice at once.
        if (m_TimerFlag) {
            TraceWrite(scope, "Exit CDetail::OnTimer m_TimerFlag != 0\n");
            return;
        }
        m_TimerFlag = true;
        TraceWrite(scope, "Progress Timer\n");
        ui::kill_timer(m_hWnd, IDT_PROGRESS);
        m_hProgressTimer = 0;
        // The timer is cleared before the step, so the step can start a new one.
        m_bUseProgressTimer = false;
        ui::send_message(m_hWnd, WM_PROGRESSIF_STATUS, 1, 0);
        m_TimerFlag = false;
    }
}

void CDetail::OnCopyData(const std::uint8_t* pData, std::size_t nSize) {
    TraceScope scope("CDetail::OnCopyData");
    const std::optional<JobBlockContent> content = ReadJobBlock(pData, nSize);
    // iRequest is only traced: 1 for an unreadable record or one flagged as no request, 2 for the
    // detail form, 3 for an added job.
    int iRequest = 1;
    if (content && !content->HasFlag(JOBBLOCK_FLAG_NO_REQUEST)) {
        if (content->dwJobId) {
            iRequest = 3;
            // A record without an option adds the job with option 0.
            ui::send_message(m_hWnd, WM_USERADDJOB, content->dwOption.value_or(0),
                             static_cast<LParam>(*content->dwJobId));
        } else {
            iRequest = 2;
            ui::send_message(m_hWnd, WM_USERDETAIL, 0, 0);
        }
    }
    TraceWrite(scope, "Request dialog : %d\n", iRequest);
}

void CDetail::OnUserPopup() {
    // A pop-up request of a second window: this one serves it, so it comes forward. Hidden while
    // it follows a job, it could not: it shows the pop-up form, and the next status decides the
    // form from there as always.
    if (m_DialogView.GetDialogType() == VQR_DLGTYPE_HIDEPROGRESS) {
        m_DialogView.ChangeDialogType(VQR_DLGTYPE_POPUP);
        m_iDialogType = m_DialogView.GetDialogType();
    }
    ui::set_foreground_window(m_hWnd);
}

void CDetail::OnUserDetail() {
    // The detail form; whether the window may close itself stays as its first form decided.
    m_DialogView.ChangeDialogType(VQR_DLGTYPE_DETAIL);
    m_iDialogType = m_DialogView.GetDialogType();
    m_DialogView.ShowForm();
    ui::set_foreground_window(m_hWnd);
}

void CDetail::OnStatusResult(int iCallReason, int iResult) {
    TraceScope scope("CDetail::OnStatusResult");
    // After EndProc has begun, late results from the threads are dropped.
    if (m_bEnding) {
        TraceWrite(scope, "process thread end:return 0\n");
        return;
    }
    m_iLastStatusResult = iResult;
    // Link warnings follow only device-id and channel failures (-1), never status replies.
    if (iCallReason != CALL_REASON_STATUS && iResult == -1) ShowLinkWarnings();
    UpdateStatus(iCallReason, iResult);
}

void CDetail::ShowLinkWarnings() {
    // The warnings show at most once per window.
    if (m_bLinkErrShown) return;
    m_bLinkErrShown = true;
    const RegistryKey key(HKEY_LOCAL_MACHINE, REG_VQR_COMMON);
    for (const LINKWARNINGROW* pRow = g_LinkWarningTable; pRow->pszValue != nullptr; ++pRow) {
        // Each value set to 1 in the common machine key shows its own message box, so several can
        // follow one another.
        if (key.readDword(pRow->pszValue, 0) != 1) continue;
        ui::message_box(m_hWnd, platform::res::module_string(m_pModule, pRow->iMessageId),
                        platform::res::module_string(m_pModule, IDS_STATUS_CAPTION), ui::MB_OK | ui::MB_ICONWARNING);
    }
}

void CDetail::ClearInkOrderDisable() {
    // Without a monitor key or an ink-order object there is nothing to clear.
    if (m_strMonitorKey.empty() || m_pInkOrder == nullptr) return;
    m_pInkOrder->SetDisableState(m_strMonitorKey, 0);
}

void CDetail::EndProc() {
    TraceScope scope("CDetail::EndProc");
    // Set first, so timer and status handlers that arrive during the teardown return early.
    m_bEnding = true;
    // The watchdog is shut before anything else goes, so it posts no more update requests.
    m_WatchDog.Shutdown();
    m_DialogView.Destroy();
    if (m_hWnd != 0) ui::show_window(m_hWnd, ui::SW_HIDE);
    // Only the window that registered the slot clears it; one that found another window open
    // leaves that window's slot alone.
    if (!m_bAlreadyOpened) ClearMapSlot(m_hMap, m_strPrinterName, m_strPortName, MAP_KIND_STATUS);
    m_hMap.reset();
    if (m_pSound) m_pSound->Stop();
    m_pSound.reset();
    if (m_pTwStatus) {
        // The status thread is ended before its channel is closed and the object destroyed.
        m_pTwStatus->EndStatusThread(1);
        m_pTwStatus->CancelReceive();
        m_pTwStatus->CloseChannel();
        m_pTwStatus.reset();
    }
    if (m_hWnd != 0) {
        for (const Uint uTimer : {IDT_PROGRESS, IDT_WAIT, IDT_COMMERR}) ui::kill_timer(m_hWnd, uTimer);
    }
    m_hProgressTimer = m_hWaitTimer = m_hCommErrTimer = 0;
    m_pPrinterStatus.reset();
    // Each command channel's thread ends before its channel closes; a channel already released is
    // skipped.
    for (std::unique_ptr<CTwCmdChnl>* pChannel : {&m_pCmdChnl, &m_pKtagRemainChnl}) {
        if (!*pChannel) continue;
        (*pChannel)->EndBlockingThread(1);
        (*pChannel)->CloseChannel();
        pChannel->reset();
    }
    if (m_pResetCommand) {
        // The reset command goes here, before the meter and progress info it refers to are
        // destroyed with the window.
        m_pResetCommand->End();
        m_pResetCommand.reset();
    }
    TraceWrite(scope, "Exit CDetail::EndProc\n");
}

void CDetail::EndWithCancel() {
    // Everything is stopped before the dialog is told to end, so no thread posts to a closing
    // window.
    EndProc();
    EndDialog(ui::IDCANCEL);
}

}  // namespace vqr
