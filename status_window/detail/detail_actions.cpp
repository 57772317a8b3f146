// CDetail's job actions: the buttons and the command channels' replies, the trouble-shooting,
// support and help actions, and the progress meter's events.
#include <algorithm>
#include <filesystem>
#include <string>

#include "alerts/chip/ktag_wait_dialog.h"
#include "alerts/job/double_sides_dlg.h"
#include "alerts/job/scrape_dlg.h"
#include "alerts/job/tray_alert_dlg.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/support_url.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/profile/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/loop.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "progress/klma.h"
#include "progress/progress_messages.h"
#include "status/utility_module.h"
#include "status_window/detail/command_replies.h"
#include "status_window/detail/detail.h"
#include "status_window/detail/trouble_shoot_dlg.h"

namespace vqr {

namespace ui = platform::ui;
namespace spool = platform::spool;

namespace {

// Commands of the status window that its template does not carry as controls.
constexpr int IDC_SERVICE_MESSAGE = 91;
constexpr int IDC_PRNCANCEL_BTN = 310;
constexpr int IDC_HELP_BTN = 320;

// Strings of the support action.
constexpr int IDS_SUPPORT_ERROR = 1225;
constexpr int IDS_SUPPORT_ERROR_CAPTION = 1609;
constexpr int IDS_SUPPORT_ASK = 1610;
constexpr int IDS_SUPPORT_ASK_CAPTION = 1611;

// The reason the progress meter passes on when the window cancels a job.
constexpr std::uint32_t JOB_CANCEL_REASON = 0x10000;

constexpr const char* SERVICE_MESSAGE_CAPTION = "Service Call Error!";

// Each row pairs a button's string id with the trace line written when that button is pressed; the
// row with iType 0 both ends the lookup and supplies the text for any id the table does not list.
struct BUTTONNAMEROW {
    int iType;  // 0 ends the table
    const char* pszTrace;
};
const BUTTONNAMEROW g_ButtonNameTable[] = {
    {IDS_CLOSE, "ButtonType : IDS_CLOSE\n"},
    {IDS_STOP, "ButtonType : IDS_STOP\n"},
    {IDS_DISCHARGE_PAPER, "ButtonType : IDS_DISCHARGE_PAPER\n"},
    {IDS_INK_CANCEL, "ButtonType : IDS_INK_CANCEL\n"},
    {IDS_INK_RETURN, "ButtonType : IDS_INK_RETURN\n"},
    {IDS_INK_STOPRESET, "ButtonType : IDS_INK_STOPRESET\n"},
    {IDS_INK_OFFLINE_CANCEL, "ButtonType : IDS_INK_OFFLINE_CANCEL\n"},
    {0, "ButtonType : other\n"},
};

// A linear scan that stops at the first matching row or at the end row, so it never reads past the
// table; an unknown iType, or 0 itself, traces "other".
void TraceButtonType(const TraceScope& scope, int iType) {
    const BUTTONNAMEROW* pRow = g_ButtonNameTable;
    while (pRow->iType != 0 && pRow->iType != iType) ++pRow;
    TraceWrite(scope, "%s", pRow->pszTrace);
}

// The utility module's trouble-shooting entry points by kind.
struct UTILITYROW {
    std::uint32_t dwType;  // TROUBLESHOOT_TYPE_NONE ends the table
    const char* pszTrace;
    const char* pszEntry;
};
// RunUtility scans this table by kind; the end row's null strings are never used because
// RunUtility returns as soon as the scan reaches TROUBLESHOOT_TYPE_NONE.
const UTILITYROW g_UtilityTable[] = {
    {TROUBLESHOOT_TYPE_SETUP, "TROUBLESHOOT_TYPE_SETUP\n", "UtSetupfromVqrW"},
    {TROUBLESHOOT_TYPE_UTILITY, "TROUBLESHOOT_TYPE_UTILITY\n", "UtInkReplacementW"},
    {TROUBLESHOOT_TYPE_WINDOW, "TROUBLESHOOT_TYPE_WINDOW\n", "WndInkReplacementW"},
    {TROUBLESHOOT_TYPE_PAPERJAM, "TROUBLESHOOT_TYPE_PAPERJAM\n", "WndMethodPaperJamW"},
    {TROUBLESHOOT_TYPE_NONE, nullptr, nullptr},
};

// Gives each alert type its own plain factory function so a table row can hold it as a function
// pointer; the caller owns the returned dialog.
template <class DIALOG>
std::unique_ptr<CProgressAlertDlg> CreateJobAlert(Hwnd hParent) {
    return std::make_unique<DIALOG>(hParent);
}

// The dialogs that answer the progress meter's wait reasons.
struct WAITREASONROW {
    // Compared for equality with the single reason GetWaitReason reports, so each row answers
    // exactly one reason value.
    std::uint32_t dwReason;  // 0 ends the table
    const char* pszStart;    // traced before the dialog, or null
    const char* pszDialog;
    // The job alert that answers the reason; null for the chip check and for the end row.
    std::unique_ptr<CProgressAlertDlg> (*pfnCreate)(Hwnd hParent);
    // Whether the process runs this kind of dialog already (only one may run at a time), or null.
    bool (*pfnIsRunning)();
};
// KLM_WAIT_CHIPCHECK is handled by RunKtagCheck before pfnCreate is looked at, so its null factory
// is never reached; the end row's "wait" names an unknown reason in the trace.
const WAITREASONROW g_WaitReasonTable[] = {
    {KLM_WAIT_CHIPCHECK, "*** KTAG check start ***\n", "cartridge chip check", nullptr, nullptr},
    {KLM_WAIT_DUPLEX_1, nullptr, "double-sided printing", CreateJobAlert<CDoubleSidesDlg>, CDoubleSidesDlg::IsRunning},
    {KLM_WAIT_DUPLEX_2, nullptr, "double-sided printing", CreateJobAlert<CDoubleSidesDlg>, CDoubleSidesDlg::IsRunning},
    {KLM_WAIT_SCRAPE, nullptr, "scrape-reduction alert", CreateJobAlert<CScrapeDlg>, nullptr},
    {KLM_WAIT_TRAY_1, nullptr, "tray position alert (1)", CreateJobAlert<CCdDvdTrayAlertDlg>, nullptr},
    {KLM_WAIT_TRAY_2, nullptr, "tray position alert (2)", CreateJobAlert<CAsfTrayAlertDlg>, nullptr},
    {0, nullptr, "wait", nullptr, nullptr},
};

// The reply bytes without the zero byte the channel adds.
std::string ReplyText(const CommandRecord& record) {
    // The length is clamped at both ends: negative lengths count as 0, and a length past the
    // buffer is cut to the buffer size. For example, a five-byte buffer with length 4 gives four
    // characters, and with length 10 it gives five.
    const std::size_t nLength =
        std::min(record.m_vecReply.size(), static_cast<std::size_t>(std::max(record.m_iReplyLength, 0)));
    return std::string(record.m_vecReply.begin(), record.m_vecReply.begin() + static_cast<std::ptrdiff_t>(nLength));
}

}  // namespace

// Strings come from m_pModule when one is set, otherwise from GetResourceModule.
std::string CDetail::LoadString(int iId) const {
    return platform::res::module_string(m_pModule != nullptr ? m_pModule : GetResourceModule(), iId);
}

// Routes the window's command ids to their actions; an id not listed here is ignored.
void CDetail::OnCommand(int iId) {
    TraceScope scope("CDetail::OnCommand");
    switch (iId) {
    case IDC_MAIN_BTN:
        OnMainButton();
        break;
    case IDC_SERVICE_MESSAGE:
        OnServiceMessage();
        break;
    case IDC_TROUBLE_SHOOT_BTN:
        OnTroubleShoot();
        break;
    // The job buttons and the view refresh are turned off before the forced reset and the cancel,
    // so the stop cannot be pressed again. ProgressTimerStep turns the buttons back on when the
    // shown job changes or no job is left.
    case IDC_PRNSTOP_BTN:
        m_DialogView.EnableJobButtons(false);
        m_ProgressInfo.SetViewRefresh(false);
        SendResetCommand(true);
        CancelCurrentJob();
        break;
    // The pause button is a toggle: the shown job's JOBSTATUS_PAUSED bit decides whether it is
    // resumed or paused. The button is disabled here so a second press cannot overlap the request.
    case IDC_PRNPAUSE_BTN: {
        ui::enable_window(ui::get_dlg_item(m_hWnd, IDC_PRNPAUSE_BTN), false);
        PROGRESS_DATA data{};
        m_ProgressInfo.GetProgressData(&data, true);
        if (data.dwJobStatus & JOBSTATUS_PAUSED) m_ProgressMeter.ResumeJob(data.dwJobId);
        else m_ProgressMeter.PauseJob(data.dwJobId);
        break;
    }
    // Same as the stop button, but without a reset command to the printer.
    case IDC_PRNCANCEL_BTN:
        m_DialogView.EnableJobButtons(false);
        m_ProgressInfo.SetViewRefresh(false);
        CancelCurrentJob();
        break;
    case IDC_TIP_BTN:
        m_DialogView.SwitchTips();
        break;
    case IDC_HELP_BTN:
        OnHelp();
        break;
    case IDC_SUB_BTN:
        OnSubButton();
        break;
    case IDC_SUPPORT_BTN:
        OnSupport();
        break;
    case IDC_INKORDER_BTN:
    case IDC_PROGRESS_INKORDER_BTN:
        // Both ink-order buttons do nothing when there is no ink-order object.
        if (m_pInkOrder != nullptr) m_pInkOrder->BuyNow(m_pPrinterStatus.get());
        break;
    case IDC_KTAGINFO_BTN:
        OnKtagInfo();
        break;
    default:
        break;
    }
}

// Takes the command channel's request as a member-function pointer. Buttons are disabled first and
// come back only when OnTwSendRev sees an accepted reply, so with no channel they stay disabled.
void CDetail::RequestCommand(void (CTwCmdChnl::*pfnRequest)()) {
    m_DialogView.EnableButtons(false);
    if (m_pCmdChnl) (m_pCmdChnl.get()->*pfnRequest)();
}

// Acts on the string id the main button currently shows, not on the control id.
void CDetail::OnMainButton() {
    TraceScope scope("CDetail::OnMainButton");
    const int iType = m_DialogView.GetMainButton();
    TraceButtonType(scope, iType);
    const bool bPopup = m_DialogView.GetDialogType() == VQR_DLGTYPE_POPUP;
    switch (iType) {
    // Only the popup form cancels the job; other forms just lock the buttons.
    case IDS_STOP:
        m_DialogView.EnableButtons(false);
        if (bPopup) CancelCurrentJob();
        break;
    case IDS_DISCHARGE_PAPER:
        RequestCommand(&CTwCmdChnl::RequestPJ);
        break;
    case IDS_INK_CANCEL:
    case IDS_INK_STOPRESET:
        // In the popup form with a non-zero print server, a forced reset goes over the reset
        // channel. Otherwise an RS request goes over the command channel. In both cases the popup
        // form then cancels the current job.
        if (bPopup && m_pPrinterStatus && m_pPrinterStatus->GetPrintServer() != 0) {
            m_DialogView.EnableButtons(false);
            SendResetCommand(true);
        } else {
            RequestCommand(&CTwCmdChnl::RequestRS);
        }
        if (bPopup) CancelCurrentJob();
        break;
    default:
        // Any other label, IDS_CLOSE included, closes the window only when no jobs remain and no
        // help window is open.
        if (m_ProgressMeter.GetJobCount() == 0 && m_hHelpWnd == 0) {
            EndProc();
            EndDialog(ui::IDOK);
        } else {
            // Jobs are still queued: the window steps aside and comes back for them.
            m_bAutoClose = true;
            m_DialogView.ChangeDialogType(VQR_DLGTYPE_HIDEPROGRESS);
            // The form is read back from the view after the change, so m_iDialogType follows what
            // the view actually switched to.
            m_iDialogType = m_DialogView.GetDialogType();
        }
        break;
    }
}

void CDetail::OnSubButton() {
    TraceScope scope("CDetail::OnSubButton");
    const int iType = m_DialogView.GetSubButton();
    TraceButtonType(scope, iType);
    switch (iType) {
    case IDS_DISCHARGE_PAPER:
        RequestCommand(&CTwCmdChnl::RequestPJ);
        break;
    case IDS_INK_RETURN:
        RequestCommand(&CTwCmdChnl::RequestPE);
        break;
    case IDS_INK_OFFLINE_CANCEL:
        OfflineCancel();
        break;
    default:
        break;
    }
}

// Cancels the job the window is showing, taken from the progress data and not from the meter's
// current job. With no shown data, the zero-initialised id 0 is passed to the meter.
void CDetail::CancelCurrentJob() {
    TraceScope scope("CDetail::CancelCurrentJob");
    PROGRESS_DATA data{};
    m_ProgressInfo.GetProgressData(&data, true);
    TraceWrite(scope, "Job Cancel\n");
    TraceWrite(scope, "  Job ID : 0x%08X\n", data.dwJobId);
    m_ProgressMeter.CancelJob(data.dwJobId, JOB_CANCEL_REASON);
}

int CDetail::SendResetCommand(bool bForced) {
    // Returns 0 when there is no reset command object; CancelPrintingData treats 0 as nothing
    // sent.
    return m_pResetCommand ? m_pResetCommand->Send(bForced, m_pPrinterStatus.get()) : 0;
}

// wParam carries the channel handle and lParam the result. The handle is matched against the
// command, chip-remain and reset channels in that order. Unknown handles, and any notice arriving
// while the window is ending, are dropped.
void CDetail::OnTwSendRev(WParam wParam, LParam lParam) {
    TraceScope scope("CDetail::OnTwSendRev");
    if (m_bEnding) return;
    const int hChannel = static_cast<int>(wParam);
    const int iResult = static_cast<int>(lParam);
    CTwCmdChnl* pChannel = nullptr;
    if (m_pCmdChnl && hChannel == m_pCmdChnl->GetHandle()) {
        TraceWrite(scope, "CommandChannelHandle : %d\n", hChannel);
        pChannel = m_pCmdChnl.get();
    } else if (m_pKtagRemainChnl && hChannel == m_pKtagRemainChnl->GetHandle()) {
        TraceWrite(scope, "KtagRemainChannelHandle : %d\n", hChannel);
        pChannel = m_pKtagRemainChnl.get();
    } else if (m_pResetCommand && hChannel == m_pResetCommand->GetHandle()) {
        TraceWrite(scope, "ResetCommandChannelHandle : %d\n", hChannel);
        pChannel = &m_pResetCommand->GetChannel();
    } else {
        return;
    }
    CommandRecord record;
    // The reply is copied out before it is removed from the queue, and a channel with nothing
    // queued ends the handling.
    if (pChannel->PeekReply(record) == 0) return;
    pChannel->PopReply();
    const std::string strReply = ReplyText(record);
    TraceWrite(scope, "Result = %d\n", iResult);
    TraceWrite(scope, "Buffer : %s\n", strReply.c_str());
    // The parsers read bytes through this pointer; strReply stays alive until the end of the
    // method, so the pointer remains valid.
    const auto* pReply = reinterpret_cast<const std::uint8_t*>(strReply.data());

    if (pChannel == m_pCmdChnl.get()) {
        // A rejected reply leaves the buttons disabled, as RequestCommand left them.
        if (IsCommandAccepted(pReply, strReply.size())) m_DialogView.EnableButtons(true);
    } else if (pChannel == m_pKtagRemainChnl.get()) {
        // Remaining chip levels update the view only for a positive result.
        if (iResult > 0) {
            const KTAGREMAIN remain = ParseKtagRemain(pReply, strReply.size());
            m_DialogView.ChangeTankKtagRemain(remain.iBlack, remain.iColour);
        }
    } else {
        // Only the reset channel reaches here, so m_pResetCommand is known to be set.
        m_pResetCommand->OnReply(scope, iResult, pReply, strReply.size());
    }
}

void CDetail::CancelPrintingData() {
    TraceScope scope("CDetail::CancelPrintingData");
    // Nothing happens when the meter has no jobs or no reset command was sent.
    if (m_ProgressMeter.GetJobCount() == 0 || SendResetCommand(false) == 0) return;
    // Only the progress and popup forms lock their buttons; any other form just cancels.
    const int iForm = m_DialogView.GetDialogType();
    if (iForm == VQR_DLGTYPE_PROGRESS) {
        m_DialogView.EnableJobButtons(false);
        m_ProgressInfo.SetViewRefresh(false);
    } else if (iForm == VQR_DLGTYPE_POPUP) {
        m_DialogView.EnableButtons(false);
    }
    CancelCurrentJob();
}

// Each pass reopens the printer, re-enumerates its jobs and cancels at most one job that the meter
// also tracks. The loop ends when a pass removes nothing, when the meter is empty, or when there
// is no spooler or opening or listing fails. For example, with meter jobs 7 and 9 and spooler jobs
// 5, 7 and 9: pass one removes 7, pass two removes 9, and the loop stops with the meter empty.
void CDetail::OfflineCancel() {
    TraceScope scope("CDetail::OfflineCancel");
    m_DialogView.EnableButtons(false);
    const std::shared_ptr<spool::Spooler> pSpooler = spool::spooler();
    bool bRemoved = true;
    while (bRemoved && pSpooler && m_ProgressMeter.GetJobCount() > 0) {
        bRemoved = false;
        spool::PrinterHandle hPrinter;
        // An empty printer name falls back to the port name.
        if (pSpooler->open_printer(m_strPrinterName.empty() ? m_strPortName : m_strPrinterName, hPrinter) !=
            spool::ERROR_SUCCESS)
            break;
        std::vector<spool::JobInfo> jobs;
        if (hPrinter.enum_jobs(0, UINT32_MAX, 1, jobs) != spool::ERROR_SUCCESS) break;
        TraceWrite(scope, "Job info is found\n");
        TraceWrite(scope, "Job Info Num : %d\n", static_cast<int>(jobs.size()));
        const int nMeterJobs = m_ProgressMeter.GetJobCount();
        TraceWrite(scope, "Max Job Num: %d\n", nMeterJobs);
        for (const spool::JobInfo& job : jobs) {
            if (m_ProgressMeter.FindJob(job.jobId) < 0) continue;
            TraceWrite(scope, "Del Job ID : %d\n", static_cast<int>(job.jobId));
            TraceWrite(scope, "Del Spooler Job\n");
            // The set_job result is not checked; the meter drops the job and the pass counts as a
            // removal either way.
            hPrinter.set_job(job.jobId, spool::JOB_CONTROL_CANCEL);
            m_ProgressMeter.RemoveJob(job.jobId);
            bRemoved = true;
            break;
        }
    }
    // Buttons are re-enabled however the loop ended.
    m_DialogView.EnableButtons(true);
}

void CDetail::RunUtility(std::uint32_t dwType, std::int16_t wMode) {
    TraceScope scope("CDetail::RunUtility");
    const UTILITYROW* pRow = g_UtilityTable;
    while (pRow->dwType != TROUBLESHOOT_TYPE_NONE && pRow->dwType != dwType) ++pRow;
    // An unlisted kind, a missing session or an empty module path ends the method silently.
    if (pRow->dwType == TROUBLESHOOT_TYPE_NONE || !m_pSession || m_pSession->strUtilityModule.empty()) return;
    TraceWrite(scope, "%s", pRow->pszTrace);
    const std::optional<platform::Module> module = platform::Module::load(m_pSession->strUtilityModule);
    if (!module) {
        TraceWrite(scope, "Utility module cannot be loaded\n");
        return;
    }
    // The utility's entry points take UTF-16 strings, so the UTF-8 members are converted once
    // here.
    const std::u16string strPrinter = platform::utf8_to_utf16(m_strPrinterName);
    const std::u16string strDriver = platform::utf8_to_utf16(m_strDriverName);
    const std::u16string strPort = platform::utf8_to_utf16(m_strPortName);
    const std::u16string strModel = platform::utf8_to_utf16(m_strModelID);
    int iResult = 0;
    try {
        // The window entry takes the trouble-shooting mode as a fifth argument; the other entries
        // take only the four names.
        if (dwType == TROUBLESHOOT_TYPE_WINDOW) {
            auto* pfn = module->function<PFN_WndInkReplacementW>(pRow->pszEntry);
            if (pfn == nullptr) return;
            TraceWrite(scope, "GetProcAddress success\n");
            iResult = pfn(strPrinter.c_str(), strDriver.c_str(), strPort.c_str(), strModel.c_str(), wMode);
        } else {
            auto* pfn = module->function<PFN_UtilityW>(pRow->pszEntry);
            if (pfn == nullptr) return;
            TraceWrite(scope, "GetProcAddress success\n");
            TraceWrite(scope, "Enter : UtSetupfromVqr(%s, %s, %s, %s)\n", m_strPrinterName.c_str(),
                       m_strDriverName.c_str(), m_strPortName.c_str(), m_strModelID.c_str());
            iResult = pfn(strPrinter.c_str(), strDriver.c_str(), strPort.c_str(), strModel.c_str());
            TraceWrite(scope, "Exit : UtSetupfromVqr()\n");
        }
    } catch (...) {
        // An exception from the utility is turned into the result -99. Like every result here, it
        // is only traced and never returned.
        iResult = -99;
    }
    TraceWrite(scope, "Result = %d\n", iResult);
}

// While the action runs, m_bTroubleShoot is set and auto-close is suspended; the saved auto-close
// value is restored afterwards. A WM_RESULT_TWSTATUS message with wParam 1 is then posted.
void CDetail::OnTroubleShoot() {
    TraceScope scope("CDetail::OnTroubleShoot");
    TroubleShootInfo info;
    const std::uint32_t dwType =
        m_pPrinterStatus ? m_pPrinterStatus->GetTroubleShootInfo(&info) : TROUBLESHOOT_TYPE_NONE;
    m_bTroubleShoot = true;
    const bool bAutoClose = m_bAutoClose;
    m_bAutoClose = false;
    if (dwType == TROUBLESHOOT_TYPE_URL) {
        ui::shell_open(info.strText, "");
    } else if (dwType == TROUBLESHOOT_TYPE_RESOURCE) {
        // The button stays disabled during the modal dialog so it cannot be pressed again from
        // inside the dialog's loop.
        const Hwnd hButton = ui::get_dlg_item(m_hWnd, IDC_TROUBLE_SHOOT_BTN);
        ui::enable_window(hButton, false);
        CTroubleShootDlg(m_hWnd, info.svResource, m_pModule).DoModal();
        ui::enable_window(hButton, true);
    } else if (dwType != TROUBLESHOOT_TYPE_NONE) {
        RunUtility(dwType, info.wMode);
    }
    m_bAutoClose = bAutoClose;
    m_bTroubleShoot = false;
    ui::post_message(m_hWnd, WM_RESULT_TWSTATUS, 1, 0);
}

void CDetail::OnSupport() {
    TraceScope scope("CDetail::OnSupport");
    const int iKind = m_DialogView.GetSupportKind();
    // A confirmation is asked only when the model's SupportDialog profile value is 1 and the
    // support kind is SUPPORT_KIND_MODULE; any answer but Yes stops here.
    if (platform::profile::read_int(m_strDataFile, m_strModelID, "SupportDialog", 0) == 1 &&
        iKind == SUPPORT_KIND_MODULE &&
        ui::message_box(m_hWnd, LoadString(IDS_SUPPORT_ASK), LoadString(IDS_SUPPORT_ASK_CAPTION),
                        ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    const std::string strAddress = GetSupportAddress(m_strPrinterName, m_strDriverName);
    TraceWrite(scope, "Support address = %s\n", strAddress.c_str());
    // The error box appears when the address is empty or the shell cannot open it. Its text gains
    // " 3" for kind 1 and " 4" for any other kind.
    if (!strAddress.empty() && ui::shell_open(strAddress, "")) return;
    ui::message_box(m_hWnd, LoadString(IDS_SUPPORT_ERROR) + (iKind == 1 ? " 3" : " 4"),
                    LoadString(IDS_SUPPORT_ERROR_CAPTION), ui::MB_OK);
}

void CDetail::OnHelp() {
    TraceScope scope("CDetail::OnHelp");
    // The tip index chooses the help topic; a negative index opens the page with no topic.
    const int iTopic = m_DialogView.GetTipView().GetTipIndex();
    const std::string strHelpFile = ReadLanguageString(m_strDataFile, "HelpFile");
    std::string strInstall;
    // GetInstallPath returning 0 counts as failure, as does an empty help file name.
    if (strHelpFile.empty() || GetInstallPath(m_strDriverName, m_strModelID, m_strPrinterName, strInstall) == 0) {
        TraceWrite(scope, "Help file is not found\n");
        return;
    }
    const std::filesystem::path helpPath = std::filesystem::path(strInstall) / strHelpFile;
    TraceWrite(scope, "Help file = %s, topic = %d\n", helpPath.c_str(), iTopic);
    // The extension is compared case-insensitively, so ".HLP" is refused as well.
    if (platform::equals_nocase(helpPath.extension().string(), ".hlp")) {
        TraceWrite(scope, "Classic help is not available\n");
        return;
    }
    // The browser shows the page; it is no window of ours, so no help window is remembered.
    if (!ui::open_html_help(helpPath, iTopic < 0 ? std::nullopt : std::optional<int>(iTopic)))
        TraceWrite(scope, "Help page cannot be opened\n");
}

void CDetail::OnServiceMessage() {
    const RegistryKey key(HKEY_CURRENT_USER, REG_VQR_DATA);
    // The registry value is named after the printer, or after the port when there is no printer
    // name; an empty value shows nothing.
    const std::string strMessage = key.readString(m_strPrinterName.empty() ? m_strPortName : m_strPrinterName);
    if (!strMessage.empty())
        ui::message_box(m_hWnd, strMessage, SERVICE_MESSAGE_CAPTION, ui::MB_OK | ui::MB_ICONINFORMATION);
}

void CDetail::OnKtagInfo() {
    TraceScope scope("CDetail::OnKtagInfo");
    // m_pInkInfoDlg is set only while the modal dialog runs, so a second press during its loop is
    // ignored. It points at the local dialog and is cleared as soon as DoModal returns.
    if (m_pInkInfoDlg != nullptr) return;
    TraceWrite(scope, "DoModal\n");
    StatusBuff buff{};
    std::uint16_t awInkIcon[KTAG_CARTRIDGES] = {};
    std::uint32_t dwLogoFlags = INKINFO_NO_LOGO_FLAGS;
    // Without an ink record the dialog gets all-zero icon ids and INKINFO_NO_LOGO_FLAGS.
    if (GetInkInfoRecord(buff)) {
        for (int i = 0; i < KTAG_CARTRIDGES; ++i) awInkIcon[i] = buff.wInkId[i];
        dwLogoFlags = buff.dwLogoFlags;
    }
    CInkInfoDlg dlg(m_hWnd);
    m_pInkInfoDlg = &dlg;
    dlg.DoModal(m_strPrinterName, m_strDataFile, awInkIcon, dwLogoFlags);
    m_pInkInfoDlg = nullptr;
}

// Status notices are skipped while the window is ending, while a wait dialog is open and while the
// progress timer is running.
void CDetail::OnProgressStatus(WParam, LParam) {
    TraceScope scope("CDetail::OnProgressStatus");
    if (m_bEnding) {
        TraceWrite(scope, "progress meter thread end or primary thread end:return 0\n");
        return;
    }
    if (m_bDispWaitDlg) {
        TraceWrite(scope, "m_bDispWaitDlg == TRUE\n");
        return;
    }
    if (m_bUseProgressTimer) {
        TraceWrite(scope, "m_bUseProgressTimer == TRUE\n");
        return;
    }
    ProgressTimerStep();
    // A zero from CheckDialogCondition closes the window with a cancel instead of updating the
    // view.
    if (CheckDialogCondition(m_pPrinterStatus.get(), m_ProgressInfo) == 0) {
        EndWithCancel();
        return;
    }
    m_DialogView.SetViewStatus(m_pPrinterStatus.get(), GetViewProgress());
    if (m_ProgressInfo.GetViewRefresh()) {
        // Shown once; the timer looks again in a second, until the progress stops changing.
        m_ProgressInfo.SetViewRefresh(false);
        // Once the timer is armed, m_bUseProgressTimer makes later status notices return early.
        m_hProgressTimer = ui::set_timer(m_hWnd, IDT_PROGRESS, PROGRESS_TIMER_MS);
        m_bUseProgressTimer = true;
    }
}

// Compares the meter's current job with the job the view shows. For example, with job 5 shown and
// the meter reporting job 6, the first step only marks job 5 complete and asks for a refresh. The
// next step, now seeing a completed view, copies in job 6 and turns the buttons on because the ids
// differ.
void CDetail::ProgressTimerStep() {
    TraceScope scope("CDetail::ProgressTimerStep");
    const std::uint32_t dwCurrentJob = m_ProgressMeter.GetCurrentJob();
    PROGRESS_DATA meter{};
    // The meter has a job only when its status is readable and its current job id is non-zero.
    const bool bMeterJob = m_ProgressMeter.GetJobStatus(&meter) != 0 && dwCurrentJob != 0;
    PROGRESS_DATA shown{};
    const bool bShown = m_ProgressInfo.GetProgressData(&shown, true) != 0;
    if (!bMeterJob) {
        // When the job leaves the meter, the first step marks the shown job complete; a later step
        // clears it and re-enables the buttons.
        if (bShown && !m_ProgressInfo.IsCompleted()) {
            m_ProgressInfo.MarkComplete();
            m_ProgressInfo.SetViewRefresh(true);
        } else {
            // Cleared (and so marked changed) only when a job was shown: marking an empty view
            // changed would re-arm the progress timer every second while no job prints.
            if (bShown) m_ProgressInfo.Reset();
            m_DialogView.EnableButtons(true);
            m_DialogView.EnableJobButtons(true);
        }
    } else if (bShown && shown.dwJobId != meter.dwJobId && !m_ProgressInfo.IsCompleted()) {
        m_ProgressInfo.MarkComplete();
        m_ProgressInfo.SetViewRefresh(true);
        TraceWrite(scope, "InkMonitor Disable Clear 1\n");
        // Whenever the job changes, m_dwLastJobId is updated so ClearInkOrderDisable runs once per
        // job.
        ClearInkOrderDisable();
        m_dwLastJobId = meter.dwJobId;
    } else {
        m_ProgressInfo.SetProgressData(meter);
        if (!bShown || shown.dwJobId != meter.dwJobId) {
            m_ProgressInfo.SetViewRefresh(true);
            m_DialogView.EnableButtons(true);
            m_DialogView.EnableJobButtons(true);
        }
        if (m_dwLastJobId != meter.dwJobId) {
            TraceWrite(scope, "InkMonitor Disable Clear 2\n");
            ClearInkOrderDisable();
            m_dwLastJobId = meter.dwJobId;
        }
    }
    // Runs on every step, whichever case was taken.
    PopupInkMonitor();
}

// Returns false only on cancel, which ends OnProgressWait's loop. Any other result clears the
// chip-check reason. The continue result first sends an EX request over the reset channel.
bool CDetail::RunKtagCheck(const TraceScope& scope) {
    CKtagWaitDialog dlg(m_hWnd);
    const int iResult = dlg.DoModal(m_strPrinterName, m_strDataFile, &m_ProgressMeter);
    if (iResult == KTAG_WAIT_CANCEL) {
        // The reason stays set; the job goes away with the cancel.
        TraceWrite(scope, "*** Cancel job ***\n");
        // The stop is sent synchronously through OnCommand, so the job is cancelled and the
        // buttons are locked before this returns.
        ui::send_message(m_hWnd, ui::WM_COMMAND, IDC_PRNSTOP_BTN, 0);
        return false;
    }
    if (iResult == KTAG_WAIT_CONTINUE) m_pResetCommand->GetChannel().RequestEX();
    m_ProgressMeter.ClearWaitReason(KLM_WAIT_CHIPCHECK);
    return true;
}

bool CDetail::RunJobAlert(const TraceScope& scope, std::uint32_t dwReason, std::uint32_t dwJob,
                          CProgressAlertDlg& dlg) {
    // The alert names the device by printer name when there is one, otherwise by port name.
    const bool bByPrinter = !m_strPrinterName.empty();
    const int iResult = dlg.DoModal(dwReason, &m_ProgressMeter, bByPrinter ? TW_NAME_PRINTER : TW_NAME_PORT,
                                    bByPrinter ? m_strPrinterName : m_strPortName, dwJob);
    TraceWrite(scope, "Wait reason 0x%08X : dialog result = %d\n", dwReason, iResult);
    // The job's wait ended by itself or the job was stopped: the reason goes with the job.
    if (iResult == PROGRESS_ALERT_END) return false;
    m_ProgressMeter.ClearWaitReason(dwReason);
    return true;
}

// lParam carries the waiting job id, and 0 is ignored. While the window is being moved, the job is
// kept in m_dwWaitJob and a timer is armed to handle it later.
void CDetail::OnProgressWait(WParam, LParam lParam) {
    TraceScope scope("CDetail::OnProgressWait");
    const auto dwJob = static_cast<std::uint32_t>(lParam);
    if (dwJob == 0) return;
    if (m_bMoving) {
        m_dwWaitJob = dwJob;
        m_hWaitTimer = ui::set_timer(m_hWnd, IDT_WAIT, WAIT_TIMER_MS);
        return;
    }
    if (m_bDispWaitDlg) {
        // A dialog handed the notice back while it ended, inside its own loop: the reason it
        // answered is not cleared yet, so the notice waits until that dialog's handling is done.
        TraceWrite(scope, "m_bDispWaitDlg == TRUE : notice kept\n");
        // Only the latest deferred job is kept; it is reposted once the running handling finishes.
        m_dwDeferredWaitJob = dwJob;
        return;
    }
    m_bDispWaitDlg = true;
    if (ui::is_iconic(m_hWnd)) ui::show_window(m_hWnd, ui::SW_RESTORE);
    // One reason at a time, each at most once per notice: a cleared reason may still be offered
    // until the meter's worker has acknowledged it.
    std::uint32_t dwReason = 0;
    std::uint32_t dwHandled = 0;
    // dwHandled collects the reasons already answered for this notice. The loop stops when the
    // meter offers a reason whose bits were already seen. For example, if a chip check is cleared
    // but still reported, it is not shown again.
    while (m_ProgressMeter.GetWaitReason(&dwReason) != 0 && (dwHandled & dwReason) == 0) {
        dwHandled |= dwReason;
        const WAITREASONROW* pRow = g_WaitReasonTable;
        while (pRow->dwReason != 0 && pRow->dwReason != dwReason) ++pRow;
        if (pRow->pszStart != nullptr) TraceWrite(scope, "%s", pRow->pszStart);
        if (dwReason == KLM_WAIT_CHIPCHECK) {
            if (!RunKtagCheck(scope)) break;
            continue;
        }
        if (pRow->pfnCreate == nullptr) {
            // No dialog answers this reason: it stays set, as when a dialog is left unanswered,
            // which also ends the handling of further reasons.
            TraceWrite(scope, "No %s dialog: reason 0x%08X stays set\n", pRow->pszDialog, dwReason);
            // The meter's current job and the reason are recorded as left unanswered.
            m_dwUnansweredWaitJob = m_ProgressMeter.GetCurrentJob();
            m_dwUnansweredWaitReason = dwReason;
            break;
        }
        // Only reasons with a running check are guarded; a dialog of that kind already open ends
        // the handling.
        if (pRow->pfnIsRunning != nullptr && pRow->pfnIsRunning()) {
            TraceWrite(scope, "WaitDialog is running. return 0\n");
            break;
        }
        // The dialog made by the factory lives until this statement ends, which covers the whole
        // of DoModal.
        if (!RunJobAlert(scope, dwReason, dwJob, *pRow->pfnCreate(m_hWnd))) break;
    }
    // The flag is cleared before the deferred notice is reposted and the status is refreshed, so
    // neither is skipped as re-entrant.
    m_bDispWaitDlg = false;
    if (m_dwDeferredWaitJob != 0) {
        ui::post_message(m_hWnd, WM_PROGRESSIF_WAIT, 0, static_cast<LParam>(m_dwDeferredWaitJob));
        m_dwDeferredWaitJob = 0;
    }
    // Sent, not posted, so the status handler runs at once with wParam 2 now that no wait dialog
    // is marked open.
    ui::send_message(m_hWnd, WM_PROGRESSIF_STATUS, 2, 0);
}

}  // namespace vqr
