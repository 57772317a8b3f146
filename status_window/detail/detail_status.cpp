/*
 * Turns the printer's status reply into a CPrinterStatus, picks the dialog form the status window
 * shows, and keeps sound and ink records in step. GetStatus parses a reply read from the monitor's
 * registry key. When no reply can be used, SetForcedStatus builds a status object from a status
 * number alone, and CommErrorStatus chooses that number. UpdateStatus runs StatusProc and then
 * CheckDialogCondition, which looks up g_ConditionTable by error class, job state and held flags;
 * a form of 0 ends the window. m_pPrinterStatus is the state these methods share, and it is
 * replaced only when creating a new object succeeds.
 */
#include <algorithm>
#include <iterator>
#include <vector>

#include "alerts/ink_monitor/ink_monitor.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/ink_order.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_ops.h"
#include "progress/progress_messages.h"
#include "session/library_state.h"
#include "session/status_handoff.h"
#include "status_window/detail/detail.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// Flags a row may require besides its exact condition. The row matches only when the caller holds
// each of them, and a row without them matches whether they are held or not.
constexpr std::uint32_t COND_EXTRA_MASK = COND_AUTOCLOSE | COND_HELPOPEN | COND_SAMESTATUS;
constexpr std::int16_t MODE_NETWORK = static_cast<std::int16_t>(0x8000);
constexpr std::uint8_t ERROR_INK = 0x05;
constexpr std::uint8_t WARN_INK_LOW = 0x10;
// Ink levels above this value are not written to the registry.
constexpr std::uint8_t INK_LEVEL_MAX_VALID = 252;
// The wait reason for which CheckDialogCondition posts WM_PROGRESSIF_WAIT.
constexpr std::uint32_t WAIT_DUPLEX = 4;

// Statuses that pop up without counting as errors for the wait dialogs.
bool IsWaitNeutral(int iStatusNo) { return iStatusNo == 20 || iStatusNo == 21 || iStatusNo == 32; }

// Converts a fixed UTF-16 field to UTF-8, stopping at the first zero unit, or at the array's end
// when there is none.
std::string TextOf(const char16_t (&szText)[PM_TEXT_UNITS]) {
    const char16_t* pEnd = std::find(std::begin(szText), std::end(szText), u'\0');
    return platform::utf16_to_utf8(std::u16string_view(szText, static_cast<std::size_t>(pEnd - szText)));
}

}  // namespace

// Rows are tried in order and the first match wins, so a row needing held flags must come before
// the same condition without them. Column 0 is the current form (0 means any), column 1 the
// condition, and column 2 the new form, where 0 closes the window. Ready with auto-close therefore
// closes it, unless the help window is open, in which case row 6 hides it to the progress form
// instead.
const CONDITIONROW g_ConditionTable[14] = {
    {VQR_DLGTYPE_DETAIL, COND_NORMAL | COND_WAITING | COND_AUTOCLOSE, VQR_DLGTYPE_HIDEPROGRESS},
    {VQR_DLGTYPE_PROGRESS, COND_NORMAL | COND_WAITING | COND_AUTOCLOSE, VQR_DLGTYPE_HIDEPROGRESS},
    {VQR_DLGTYPE_HIDEPROGRESS, COND_NORMAL | COND_WAITING, VQR_DLGTYPE_HIDEPROGRESS},
    {VQR_DLGTYPE_HIDEPROGRESS, COND_ERROR | COND_WAITING | COND_SAMESTATUS, VQR_DLGTYPE_HIDEPROGRESS},
    {VQR_DLGTYPE_HIDEPROGRESS, COND_ERROR | COND_WAITING, VQR_DLGTYPE_POPUP},
    {VQR_DLGTYPE_POPUP, COND_ERROR | COND_WAITING, VQR_DLGTYPE_POPUP},
    {0, COND_NORMAL | COND_READY | COND_AUTOCLOSE | COND_HELPOPEN, VQR_DLGTYPE_HIDEPROGRESS},
    {0, COND_NORMAL | COND_READY | COND_AUTOCLOSE, 0},
    {0, COND_NORMAL | COND_READY, VQR_DLGTYPE_DETAIL},
    {0, COND_ERROR | COND_READY, VQR_DLGTYPE_DETAIL},
    {0, COND_NORMAL | COND_PRINTING, VQR_DLGTYPE_PROGRESS},
    {0, COND_ERROR | COND_PRINTING, VQR_DLGTYPE_POPUP},
    {0, COND_NORMAL | COND_WAITING, VQR_DLGTYPE_DETAIL},
    {0, COND_ERROR | COND_WAITING, VQR_DLGTYPE_DETAIL},
};

// Returns the index of the first row matching the form and condition, or -1, in which case the
// caller keeps the current form. Example: form DETAIL, NORMAL|WAITING, no flags held. Row 0 needs
// AUTOCLOSE, rows 1 to 5 are for other forms, and rows 6 to 11 differ in job state, so row 12
// gives DETAIL.
int FindConditionRow(int iCurrentForm, std::uint32_t dwCondition, bool bAutoClose, bool bHelpOpen, bool bSameStatus) {
    const std::uint32_t dwHeld =
        (bAutoClose ? COND_AUTOCLOSE : 0) | (bHelpOpen ? COND_HELPOPEN : 0) | (bSameStatus ? COND_SAMESTATUS : 0);
    for (int i = 0; i < static_cast<int>(std::size(g_ConditionTable)); ++i) {
        const CONDITIONROW& row = g_ConditionTable[i];
        if (row.iCurrentForm != 0 && row.iCurrentForm != iCurrentForm) continue;
        // The condition part must be equal, not merely contained: NORMAL|WAITING does not match a
        // NORMAL|READY row.
        if ((row.dwCondition & ~COND_EXTRA_MASK) != dwCondition) continue;
        const std::uint32_t dwExtra = row.dwCondition & COND_EXTRA_MASK;
        if ((dwExtra & dwHeld) == dwExtra) return i;
    }
    return -1;
}

// With no usable monitor key the status becomes a communication error and sound stays as it was.
// Otherwise sound is enabled and ComStatus decides. A new reply goes to GetStatus as if read from
// the registry, and other values pick a forced status. The printer's offline check runs only when
// ComStatus is none of foreign, communication error or offline.
void CDetail::SetDefStatus() {
    TraceScope scope("CDetail::SetDefStatus");
    const RegistryKey key(HKEY_CURRENT_USER, m_strMonitorKey);
    if (m_strMonitorKey.empty() || !key.isOpen()) {
        TraceWrite(scope, "RegStatus.IsOpen() == 0\n");
        SetForcedStatus(STATUS_NO_COMM_ERROR);
        return;
    }
    m_bSoundEnabled = true;
    const std::uint32_t dwComStatus = key.readDword("ComStatus", 2);
    TraceWrite(scope, "ComStatus : %u\n", dwComStatus);
    if (dwComStatus == COMSTATUS_NEW_REPLY) {
        GetStatus(1);
        return;
    }
    int iStatusNo = STATUS_NO_COMM_ERROR;
    if (dwComStatus == COMSTATUS_FOREIGN) {
        iStatusNo = STATUS_NO_STORED;
    } else if (dwComStatus == COMSTATUS_COMM_ERROR) {
        iStatusNo = STATUS_NO_COMM_ERROR_REPORTED;
    } else if (dwComStatus == COMSTATUS_OFFLINE || CStatusInfo::CheckPrinterOffline(m_strPrinterName) != 0) {
        iStatusNo = STATUS_NO_OFFLINE;
    }
    SetForcedStatus(iStatusNo);
}

// Status number for a failed read, in order of precedence: offline when the printer is found
// offline, then the reported communication error, then the plain communication error once a status
// has been ready, and otherwise not-yet.
int CDetail::CommErrorStatus() {
    if (CStatusInfo::CheckPrinterOffline(m_strPrinterName) != 0) return STATUS_NO_OFFLINE;
    // Still -1 until the first good read: only a printer that has answered reports 22.
    if (m_iEnableGetStatusErr > 0) return STATUS_NO_COMM_ERROR_REPORTED;
    return m_bStatusReady ? STATUS_NO_COMM_ERROR : STATUS_NO_NOT_YET;
}

std::uint32_t CDetail::GetPrintServerFlag() const {
    return m_pResetCommand != nullptr && m_pResetCommand->IsBehindPrintServer() ? 1 : 0;
}

// Only iResult 1 reads a reply, the Status value of the monitor key. For any other value the reply
// stays empty, so 0 and -2 come back unchanged, and anything else forces CommErrorStatus and
// returns -1. The watchdog counter is bumped on every call, before this check.
int CDetail::GetStatus(int iResult) {
    TraceScope scope("CDetail::GetStatus");
    std::vector<std::uint8_t> reply;
    std::uint32_t dwChannel = 0;
    if (iResult == 1) {
        TraceWrite(scope, "from Registry\n");
        const RegistryKey key(HKEY_CURRENT_USER, m_strMonitorKey);
        reply = key.readRaw("Status");
        dwChannel = key.readDword("Channel", 0);
        // A channel of 0 in the registry falls back to the channel selected on the status link.
        if (dwChannel == 0 && m_pTwStatus) dwChannel = m_pTwStatus->GetSelectedChannel();
    }
    m_WatchDog.IncrementCounter();
    if (reply.empty()) {
        TraceWrite(scope, "error : %d\n", iResult);
        if (iResult == 0 || iResult == -2) return iResult;
        SetForcedStatus(CommErrorStatus());
        return -1;
    }

    // Read from the model's profile on the first non-empty reply, and read again only while the
    // value is below 0.
    if (m_iEnableGetStatusErr < 0) {
        m_iEnableGetStatusErr = platform::profile::read_int(m_strDataFile, m_strModelID, "EnableGetStatusErr", 0);
    }
    const bool bNetwork = m_pTwStatus && (m_pTwStatus->GetSelectedMode() & MODE_NETWORK) != 0;
    std::unique_ptr<CPrinterStatus> pStatus =
        m_pStatusInfo->CreateStatusObject(dwChannel, reply.data(), reply.size(), 0, bNetwork, GetPrintServerFlag());
    // A reply the status info cannot parse is replaced by its default object (no bytes, status 0);
    // m_bDefaultStatus then keeps the ink order popup from running on it. If even that fails, the
    // previous status object stays and -1 is returned.
    const bool bDefault = pStatus == nullptr;
    if (bDefault) pStatus = m_pStatusInfo->CreateStatusObject(0, nullptr, 0, 0, false, 0);
    if (pStatus == nullptr) {
        TraceWrite(scope, "error : m_pPrinterStatus == NULL\n");
        return -1;
    }
    m_pPrinterStatus = std::move(pStatus);
    m_bDefaultStatus = bDefault;
    // The grace period ends once a status object exists for the first time, or when the
    // communication-error timer is still running.
    if (!m_bStatusReady || m_hCommErrTimer != 0) EndGracePeriod();

    StatusBuff buff{};
    if (m_pPrinterStatus->GetStatusBuff(&buff) != 0 && buff.bCancel != 0) {
        TraceWrite(scope, "Request DataCancel\n");
        CancelPrintingData();
    }
    if (!m_bDefaultStatus) PopupInkOrder();
    // GetInkInfoRecord fills buff again from the current object, and it fills nothing for stored
    // or communication-error states, so the dialog then keeps its last record.
    if (m_pInkInfoDlg != nullptr && GetInkInfoRecord(buff)) m_pInkInfoDlg->SetPrinterStatus(buff);
    return 1;
}

bool CDetail::GetInkInfoRecord(StatusBuff& buff) const {
    if (m_pPrinterStatus == nullptr) return false;
    const int iStatusNo = m_pPrinterStatus->GetStatusNo();
    // Stored and communication-error states carry no record of the printer's own.
    if (iStatusNo == STATUS_NO_STORED || iStatusNo == STATUS_NO_COMM_ERROR ||
        iStatusNo == STATUS_NO_COMM_ERROR_REPORTED)
        return false;
    return m_pPrinterStatus->GetStatusBuff(&buff) != 0;
}

// Status notices are parsed. For watchdog notices the last stored result replaces iResult: 0 means
// the search is still running, and -1 first shows link warnings. Remaining results map to forced
// statuses: -2 stored, -3 reported communication error, -4 offline. Anything else, positive values
// of other reasons included, goes to CommErrorStatus.
void CDetail::StatusProc(int iCallReason, int iResult) {
    TraceScope scope("CDetail::StatusProc");
    if (iCallReason == CALL_REASON_STATUS) {
        GetStatus(iResult);
        return;
    }
    if (iCallReason == CALL_REASON_WATCHDOG) {
        iResult = m_iLastStatusResult;
        if (iResult == 0) {
            TraceWrite(scope, "CDetail::StatusProc : status is searching\n");
            SetForcedStatus(STATUS_NO_NOT_YET);
            return;
        }
        if (iResult == -1) ShowLinkWarnings();
    }
    switch (iResult) {
    case -2:
        SetForcedStatus(STATUS_NO_STORED);
        break;
    case -3:
        SetForcedStatus(STATUS_NO_COMM_ERROR_REPORTED);
        break;
    case -4:
        SetForcedStatus(STATUS_NO_OFFLINE);
        break;
    default:
        SetForcedStatus(CommErrorStatus());
        break;
    }
}

// A result of 0 from CheckDialogCondition closes the window with a cancel. A watchdog call is the
// exception: it leaves the window and its view as they were.
void CDetail::UpdateStatus(int iCallReason, int iResult) {
    TraceScope scope("CDetail::UpdateStatus");
    TraceWrite(scope, "CallReason = %d, iStatusResult = %d\n", iCallReason, iResult);
    // A watchdog notice may still be queued after the window ended.
    if (m_bEnding) return;
    StatusProc(iCallReason, iResult);
    if (CheckDialogCondition(m_pPrinterStatus.get(), m_ProgressInfo) != 0) {
        m_DialogView.SetViewStatus(m_pPrinterStatus.get(), GetViewProgress());
        SetSoundStatus();
        return;
    }
    TraceWrite(scope, "CDetail::UpdateStatus : close dialog\n");
    if (iCallReason != CALL_REASON_WATCHDOG) EndWithCancel();
}

// Takes the error class from the notify setting's popup flag. The job state comes from the
// progress data (a job ID means printing), then the meter's job count (none means ready), and is
// otherwise waiting. FindConditionRow then gives the form. Along the way the wait dialog is
// driven. Returns 0 when the window should end, otherwise the dialog type now shown.
int CDetail::CheckDialogCondition(const CPrinterStatus* pStatus, CProgressInfo& progressInfo) {
    TraceScope scope("CDetail::CheckDialogCondition");
    int iSound = 0;
    int iPopup = 0;
    if (pStatus != nullptr)
        GetNotifySetting(m_strPrinterName, m_strPortName, pStatus->GetNotifyItem(), &iSound, &iPopup);
    const std::uint32_t dwClass = iPopup != 0 ? COND_ERROR : COND_NORMAL;
    TraceWrite(scope, dwClass == COND_ERROR ? "Status is error\n" : "Status is normal\n");

    PROGRESS_DATA data{};
    std::uint32_t dwJobState = COND_WAITING;
    if (progressInfo.GetProgressData(&data, true) != 0 && data.dwJobId != 0) {
        dwJobState = COND_PRINTING;
        TraceWrite(scope, "Job is printing\n");
    } else if (m_ProgressMeter.GetJobCount() == 0) {
        dwJobState = COND_READY;
        TraceWrite(scope, "Job is ready\n");
    } else {
        TraceWrite(scope, "Job is waiting\n");
    }

    const int iStatusNo = pStatus != nullptr ? pStatus->GetStatusNo() : 0;
    const int iCurrentForm = m_DialogView.GetDialogType();
    const int iRow = FindConditionRow(iCurrentForm, dwClass | dwJobState, m_bAutoClose, m_hHelpWnd != 0,
                                      pStatus != nullptr && iStatusNo == s_iLastStatusNo);
    int iNewForm = iCurrentForm;
    if (iRow >= 0) {
        TraceWrite(scope, "ConditionTable[%d][1] : 0x%08x\n", iRow, g_ConditionTable[iRow].dwCondition);
        iNewForm = g_ConditionTable[iRow].iNewForm;
    }

    const bool bErrorStatus = iPopup != 0 && !IsWaitNeutral(iStatusNo);
    if (m_hWaitDlg == 0) {
        std::uint32_t dwReason = 0;
        // A failed wait-reason read counts as no reason.
        if (m_ProgressMeter.GetWaitReason(&dwReason) == 0) dwReason = 0;
        const std::uint32_t dwJob = m_ProgressMeter.GetCurrentJob();
        // The recorded unanswered wait is dropped as soon as the job or the reason differs, so it
        // holds back the post only while the same job waits for the same reason.
        if (dwJob != m_dwUnansweredWaitJob || dwReason != m_dwUnansweredWaitReason) {
            m_dwUnansweredWaitJob = 0;
            m_dwUnansweredWaitReason = 0;
        }
        if (dwReason == WAIT_DUPLEX && !bErrorStatus && m_dwUnansweredWaitReason == 0) {
            ui::post_message(m_hWnd, WM_PROGRESSIF_WAIT, 0, static_cast<LParam>(dwJob));
            TraceWrite(scope, "Post WM_PROGRESSIF_WAIT message. JobID :0x%08x\n", dwJob);
        }
    } else if (bErrorStatus) {
        TraceWrite(scope, "Send error message to WaitDialog.\n");
        ui::send_message(m_hWaitDlg, WM_WAITDLG_ERROR, 0, 0);
    }
    if (pStatus != nullptr) s_iLastStatusNo = iStatusNo;

    // Form 0 ends the window: ClearInkOrderDisable runs, and 0 tells UpdateStatus to close.
    if (iNewForm == 0) {
        TraceWrite(scope, "InkMonitor Disable Clear 3\n");
        ClearInkOrderDisable();
        TraceWrite(scope, "CDetail::CheckDialogCondition : exit : dialog end (return 0)\n");
        return 0;
    }
    if (iNewForm != iCurrentForm) {
        // A hidden window under an open wait dialog is shown again when it turns to the popup form
        // for status 20 or 32.
        if (m_hWaitDlg != 0 && !ui::is_window_visible(m_hWnd) && iNewForm == VQR_DLGTYPE_POPUP &&
            (iStatusNo == 20 || iStatusNo == 32)) {
            m_DialogView.ShowView(true);
        }
        m_DialogView.ChangeDialogType(iNewForm);
        // Every new form except DETAIL ends the grace period.
        if (iNewForm != VQR_DLGTYPE_DETAIL) EndGracePeriod();
    }
    m_iDialogType = m_DialogView.GetDialogType();
    TraceWrite(scope, "CDetail::CheckDialogCondition : exit : return %d\n", m_iDialogType);
    return m_iDialogType;
}

// Plays a sound only when the simple status number differs from the last one seen and its notify
// setting asks for sound. The number is recorded either way, so turning sound on later does not
// replay the same status. When sound is disabled, or there is no player or status, the record
// becomes -1, so the next enabled pass treats any status as new.
void CDetail::SetSoundStatus() {
    TraceScope scope("CDetail::SetSoundStatus");
    if (!m_bSoundEnabled || m_pSound == nullptr || m_pPrinterStatus == nullptr) {
        m_iLastSound = -1;
        return;
    }
    int iSound = 0;
    int iPopup = 0;
    GetNotifySetting(m_strPrinterName, m_strPortName, m_pPrinterStatus->GetNotifyItem(), &iSound, &iPopup);
    const int iSimpleNo = m_pPrinterStatus->GetSimpleStatusNo();
    if (iSimpleNo == m_iLastSound) return;
    if (iSound != 0) {
        TraceWrite(scope, "PlaySound : No.%d\n", iSimpleNo);
        m_pSound->Play(m_pPrinterStatus->GetSound());
    }
    m_iLastSound = iSimpleNo;
}

void CDetail::PopupInkOrder() {
    TraceScope scope("CDetail::PopupInkOrder");
    StatusBuff buff{};
    if (m_pInkOrder != nullptr && !m_strMonitorKey.empty() && m_pPrinterStatus != nullptr &&
        m_pPrinterStatus->GetStatusBuff(&buff) != 0)
        m_pInkOrder->CheckInkOrder(m_strMonitorKey, buff);
    TraceWrite(scope, "Exit CDetail::PopupInkOrder\n");
}

// Keeps per-ink records under the monitor key's IC_JP subkey and starts the ink monitor for empty
// and low inks. A missing user key is made from the machine's: Initialize and Disable are copied,
// and a non-zero Initialize clears the user's subkeys and is then reset to 0. A Disable of exactly
// 1 stops before any ink is handled.
void CDetail::PopupInkMonitor() {
    TraceScope scope("CDetail::PopupInkMonitor");
    if (m_strMonitorKey.empty()) return;
    const std::string strKey = m_strMonitorKey + "\\IC_JP";
    RegistryKey user(HKEY_CURRENT_USER, strKey, false, KEY_ALL_ACCESS);
    if (!user.isOpen()) {
        const RegistryKey machine(HKEY_LOCAL_MACHINE, InkMonitorKeyPath(m_strDriverName));
        if (!machine.isOpen()) {
            TraceWrite(scope, "Open error : HKLM IC_JP\n");
            return;
        }
        if (!user.open(HKEY_CURRENT_USER, strKey, true)) {
            TraceWrite(scope, "Open error : HKCU IC_JP\n");
            return;
        }
        const std::uint32_t dwInitialize = machine.readDword("Initialize", 0);
        user.writeDword("Initialize", dwInitialize);
        user.writeDword("Disable", machine.readDword("Disable", 0));
        if (dwInitialize != 0) {
            // Names are collected first and deleted afterwards, so the deletions do not shift the
            // indexes still being enumerated.
            std::vector<std::string> aSubkeys;
            for (std::uint32_t i = 0; !user.enumSubkey(i).empty(); ++i) aSubkeys.push_back(user.enumSubkey(i));
            for (const std::string& strSubkey : aSubkeys) user.deleteTree(strSubkey);
            user.writeDword("Initialize", 0);
        }
    } else {
        TraceWrite(scope, "HKCU IC_JP already exist\n");
    }

    const std::uint32_t dwDisable = user.readDword("Disable", 0);
    TraceWrite(scope, "InkMonitorPopup Disable    = %u\n", dwDisable);
    if (dwDisable == 1) return;
    StatusBuff buff{};
    if (m_pPrinterStatus == nullptr || m_pPrinterStatus->GetStatusBuff(&buff) == 0) {
        TraceWrite(scope, "Don't Get Status\n");
        return;
    }
    // Capped by both array limits so the indexes below stay inside the reply's ink arrays.
    const int nInks = std::min({GetLibraryState().m_iInkColorNum.load(), STATUS_MAX_INKS, STATUS_MAX_INK_IDS});
    for (int i = 0; i < nInks; ++i) {
        const char* pszColor = InkColorName(buff.wInkId[i]);
        // An ink without a colour name ends the bookkeeping, not the ink monitor starts below.
        if (pszColor == nullptr) break;
        const RegistryKey ink(HKEY_CURRENT_USER, PopupInkKeyPath(m_strMonitorKey, i), true);
        // A different colour at this index means another ink, so its popup state is reset and its
        // remaining level starts at 100.
        if (ink.readString("Color") != pszColor) {
            ink.writeDword("Popup", 0);
            ink.writeDword("InkRemain", 100);
            ink.writeDword("IsPopup", 0);
            ink.writeString("Color", pszColor);
        }
        if (buff.Ink[i] <= INK_LEVEL_MAX_VALID) {
            // A level higher than the stored one, as after a refill, clears Popup. Example: stored
            // 10 and reply 80 sets Popup to 0 and InkRemain to 80; stored 80 and reply 10 changes
            // only InkRemain.
            if (ink.readDword("InkRemain", 100) < buff.Ink[i]) ink.writeDword("Popup", 0);
            ink.writeDword("InkRemain", buff.Ink[i]);
        }
    }
    TraceWrite(scope, "InkStatus Write Registry Complete\n");

    CInkMonitor cInkMonitor;
    for (int i = 0; i < nInks; ++i) {
        // Under the ink error, each ink at level 0 is reported as empty ("E").
        if (buff.byError == ERROR_INK && buff.Ink[i] == 0)
            cInkMonitor.InkMonitorExec(m_strPrinterName, m_strDriverName, m_strPortName, m_strModelID, "E", i);
    }
    for (int w = 0; w < buff.byWarnCount && w < STATUS_MAX_WARNINGS; ++w) {
        // Warning codes from WARN_INK_LOW upward name ink indexes, so code 0x12 is ink 2. Codes
        // below it, or at or past nInks, are skipped.
        const int i = buff.byWarn[w] - WARN_INK_LOW;
        if (i >= 0 && i < nInks)
            cInkMonitor.InkMonitorExec(m_strPrinterName, m_strDriverName, m_strPortName, m_strModelID, "L", i);
    }
}

// Builds a status object from a status number with no reply bytes. The channel is the one
// EnumStatusChannel(0) gives, unless a channel is selected on the status link, in which case that
// channel and its network mode are used. On failure the previous object stays.
void CDetail::SetForcedStatus(int iStatusNo) {
    TraceScope scope("CDetail::SetForcedStatus");
    TraceWrite(scope, "Forced status : %d\n", iStatusNo);
    std::uint32_t dwChannel = CTwApiChannel::EnumStatusChannel(0);
    bool bNetwork = false;
    if (iStatusNo == STATUS_NO_NOT_YET) {
        // Nothing has been read on any channel yet: the searching row is the channel-less one;
        // on a status channel it would fall back to the unknown-status row.
        dwChannel = 0;
    } else if (m_pTwStatus && m_pTwStatus->GetSelectedChannel() != 0) {
        dwChannel = m_pTwStatus->GetSelectedChannel();
        bNetwork = (m_pTwStatus->GetSelectedMode() & MODE_NETWORK) != 0;
    }
    std::unique_ptr<CPrinterStatus> pStatus =
        m_pStatusInfo->CreateStatusObject(dwChannel, nullptr, 0, iStatusNo, bNetwork, GetPrintServerFlag());
    if (pStatus == nullptr) {
        TraceWrite(scope, "error : m_pPrinterStatus == NULL\n");
        return;
    }
    m_pPrinterStatus = std::move(pStatus);
    m_bDefaultStatus = false;
}

// Copies the window's progress data into a view record; with no data the record keeps its
// defaults. The sheet and progress arrays hold the current value at index 0 and the total at index
// 1.
VIEWPROGRESS CDetail::GetViewProgress() const {
    VIEWPROGRESS progress;
    PROGRESS_DATA data{};
    if (m_ProgressInfo.GetProgressData(&data, false) == 0) return progress;
    progress.bCurrentJob = true;
    progress.dwJobId = data.dwJobId;
    progress.strDocument = TextOf(data.szDocument);
    progress.dwJobStatus = data.dwJobStatus;
    progress.iPage = static_cast<int>(data.dwSheet[0]);
    progress.iPages = static_cast<int>(data.dwSheet[1]);
    progress.iDone = static_cast<int>(data.dwProgress[0]);
    progress.iTotal = static_cast<int>(data.dwProgress[1]);
    progress.strPaperSize = TextOf(data.szPaperSize);
    progress.strMediaType = TextOf(data.szMediaType);
    return progress;
}

}  // namespace vqr
