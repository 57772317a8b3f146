#pragma once
// CDetail: the modal status window of one printer. It takes status results from its status
// thread and progress events from its progress meter, rebuilds the printer status on each,
// decides through the condition table whether to switch form, stay or close, and carries the
// user's job actions to the printer (command channels) and to the jobs (progress meter).
//
// detail.cpp          opening, placement, message dispatch, timers, requests of a second instance, ending
// detail_status.cpp   status building, the condition table, sound, ink-order and ink-monitor steps
// detail_actions.cpp  buttons, channel replies, trouble-shooting, progress events
// The job reset and its retries are CResetCommand's (reset_command.cpp).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/ink_info/ink_info_dlg.h"
#include "alerts/job/progress_alert_dlg.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/guards/map_file.h"
#include "ink_order/ink_order.h"
#include "link/detail_tw_status.h"
#include "link/tw_cmd_chnl.h"
#include "progress/progress_info.h"
#include "progress/progress_meter.h"
#include "progress/watch_dog.h"
#include "status/status_info.h"
#include "status_window/detail/reset_command.h"
#include "status_window/detail/status_sound.h"
#include "status_window/views/dialog_view.h"

namespace vqr {

// Messages of the status window (WM_USER + n); the progress messages come from progress_messages.h,
// the status thread's results (1064-1066) from link/tw_stat_channel.h, the wait dialogs' (1094,
// 1095) from alerts/job/progress_alert_dlg.h.
enum : Uint {
    WM_USERDETAIL = platform::ui::WM_USER + 6,  // 1030
    WM_USERPOPUP = platform::ui::WM_USER + 7,   // 1031, sent to an open window by a pop-up request
};

// Why the status is updated (the call reason of UpdateStatus): the watchdog's request after the
// status results stalled, or a result of the status thread (device id, channel, status reply).
inline constexpr int CALL_REASON_WATCHDOG = 1;
inline constexpr int CALL_REASON_DEVICE_ID = 2;
inline constexpr int CALL_REASON_CHANNEL = 3;
inline constexpr int CALL_REASON_STATUS = 4;

// Timers of the window.
inline constexpr Uint IDT_PROGRESS = 9;
inline constexpr Uint IDT_WAIT = 10;
inline constexpr Uint IDT_COMMERR = 11;
inline constexpr Uint PROGRESS_TIMER_MS = 1000;
inline constexpr Uint WAIT_TIMER_MS = 100;

// Job states and status classes of the condition table, and its extra requirements.
inline constexpr std::uint32_t COND_NORMAL = 1;
inline constexpr std::uint32_t COND_ERROR = 2;
inline constexpr std::uint32_t COND_READY = 0x100;
inline constexpr std::uint32_t COND_PRINTING = 0x200;
inline constexpr std::uint32_t COND_WAITING = 0x400;
inline constexpr std::uint32_t COND_AUTOCLOSE = 0x10000;
inline constexpr std::uint32_t COND_HELPOPEN = 0x100000;
inline constexpr std::uint32_t COND_SAMESTATUS = 0x20000;

struct CONDITIONROW {
    int iCurrentForm;           // 0: any
    std::uint32_t dwCondition;  // class | job state | extra requirements
    int iNewForm;               // 0: close
};
extern const CONDITIONROW g_ConditionTable[14];

// The row of g_ConditionTable that decides for the current form and condition (class | job
// state) with the extra requirements as they stand, or -1.
int FindConditionRow(int iCurrentForm, std::uint32_t dwCondition, bool bAutoClose, bool bHelpOpen, bool bSameStatus);

class CDetail : public CDialogBase {
    // The base's run takes none of the window's arguments: only DoModal below calls it.
    using CDialogBase::DoModal;

public:
    CDetail();
    ~CDetail() override;

    // Opens the window (template 102 of pModule) and runs it; the dialog result, or 2 when it
    // cannot open. pJobData/dwJobDataSize: the job-data record of the progress form.
    LResult DoModal(const std::string& strPrinterName, const std::string& strPortName, const std::string& strModelID,
                    const std::string& strDataFile, int iDialogType, const void* pJobData, std::uint32_t dwJobDataSize,
                    const platform::res::ResourceModule* pModule);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

    int GetDialogType() const { return m_iDialogType; }
    const CPrinterStatus* GetPrinterStatus() const { return m_pPrinterStatus.get(); }

    // The last status number the condition table saw, shared by every window of the process.
    static int s_iLastStatusNo;

    // ---- detail.cpp ----
private:
    // DialogProc's two halves: the window layer's messages, and the window's own (from WM_USER on).
    LResult OnWindowMessage(Uint uMsg, WParam wParam, LParam lParam);
    LResult OnOwnMessage(Uint uMsg, WParam wParam, LParam lParam);
    bool OnInitDialog();
    // Registers the window as the printer's status window; false when one is open already, which
    // is handed the request (or, when that cannot be, the user is told).
    bool RegisterWindow(const TraceScope& scope);
    // The system menu, icon and caption.
    void SetUpFrame(const TraceScope& scope);
    void PlaceWindow();
    void ReadPollingPeriods();
    void StartGracePeriod();
    void EndGracePeriod();
    void OnTimer(Uint nIDEvent);
    void OnCopyData(const std::uint8_t* pData, std::size_t nSize);
    void OnMove();
    void ShowLinkWarnings();
    void EndProc();
    void EndWithCancel();
    // A second window of the printer hands its request to the open one, hOpen.
    void HandOver(Hwnd hOpen);
    bool CreateLinkObjects();
    bool StartThreads();
    void SetFirstForm();
    // WM_RESULT_TWDEVICEID / _TWSTCHANNEL / _TWSTATUS.
    void OnStatusResult(int iCallReason, int iResult);
    // The detail form asked for by the user or a second window.
    void OnUserPopup();
    void OnUserDetail();
    // Clears the ink-order "disabled" state of the printer (a new job, a new window or a closed
    // condition lets automatic offers come again).
    void ClearInkOrderDisable();

    // ---- detail_status.cpp ----
    void SetDefStatus();
    int GetStatus(int iResult);
    void StatusProc(int iCallReason, int iResult);
    void UpdateStatus(int iCallReason, int iResult);
    // The new form, or 0 to close.
    int CheckDialogCondition(const CPrinterStatus* pStatus, CProgressInfo& progressInfo);
    void SetSoundStatus();
    void PopupInkOrder();
    void PopupInkMonitor();
    // Replaces m_pPrinterStatus with the forced status iStatusNo.
    void SetForcedStatus(int iStatusNo);
    // The status a failed read shows: 59 offline, else 22 or 21 by "EnableGetStatusErr"; 21
    // becomes 1000 while communication errors are held back.
    int CommErrorStatus();
    // 1 when the printer is reached on channel 0x00000004 through a print server.
    std::uint32_t GetPrintServerFlag() const;
    // The views' copy of the progress info.
    VIEWPROGRESS GetViewProgress() const;

    // ---- detail_actions.cpp ----
    void OnCommand(int iId);
    void OnMainButton();
    void OnSubButton();
    void CancelCurrentJob();
    // The reset as CResetCommand::Send, on the current status; 0 without a reset channel.
    int SendResetCommand(bool bForced);
    void OnTwSendRev(WParam wParam, LParam lParam);
    void CancelPrintingData();
    void OfflineCancel();
    void OnTroubleShoot();
    void OnSupport();
    void OnHelp();
    void OnServiceMessage();
    void OnKtagInfo();
    // The current record for the ink information dialog; false for stored and communication-error states.
    bool GetInkInfoRecord(StatusBuff& buff) const;
    void OnProgressStatus(WParam wParam, LParam lParam);
    void ProgressTimerStep();
    void OnProgressWait(WParam wParam, LParam lParam);
    // The cartridge chip check of a job waiting with reason 0x1: false when it cancelled the job.
    bool RunKtagCheck(const TraceScope& scope);
    // The job alert for the wait reason: false when the handling of further reasons ends.
    bool RunJobAlert(const TraceScope& scope, std::uint32_t dwReason, std::uint32_t dwJob, CProgressAlertDlg& dlg);

    // ---- state ----
    int m_iDialogType = VQR_DLGTYPE_DETAIL;
    std::vector<std::uint8_t> m_JobData;  // the progress form's job-data record
    std::string m_strPrinterName;
    std::string m_strPortName;
    std::string m_strModelID;
    std::string m_strDataFile;
    std::string m_strDriverName;
    std::string m_strMonitorKey;  // the printer's per-user monitoring key (under HKEY_CURRENT_USER)

    std::shared_ptr<const StatusSession> m_pSession;
    std::unique_ptr<CStatusInfo> m_pStatusInfo;
    std::unique_ptr<CPrinterStatus> m_pPrinterStatus;
    // The printer's ink-order settings, read once when the window opens (the driver's data file
    // is not read again on the polling path).
    std::unique_ptr<CInkOrder> m_pInkOrder;
    bool m_bDefaultStatus = false;  // the last status was the default object for channel 0

    std::unique_ptr<CDetailTwStatus> m_pTwStatus;
    std::unique_ptr<CTwCmdChnl> m_pCmdChnl;
    std::unique_ptr<CTwCmdChnl> m_pKtagRemainChnl;

    CProgressMeter m_ProgressMeter;
    CProgressInfo m_ProgressInfo;
    std::uint32_t m_dwLastJobId = 0;  // the job the progress info remembers
    // Refers to the meter and the progress info, so it is destroyed before them.
    std::unique_ptr<CResetCommand> m_pResetCommand;
    CWatchDog m_WatchDog;
    std::unique_ptr<CStatusSound> m_pSound;
    CDialogView m_DialogView;
    MapHandle m_hMap;

    bool m_bAutoClose = false;
    bool m_bSavePopupPos = false;
    bool m_bStatusReady = true;
    bool m_bEnding = false;
    bool m_bLinkErrShown = false;
    bool m_bTroubleShoot = false;
    bool m_bDispWaitDlg = false;
    bool m_bUseProgressTimer = false;
    bool m_TimerFlag = false;
    bool m_bAlreadyOpened = false;
    bool m_bMoving = false;
    bool m_bSoundEnabled = false;  // only SetDefStatus turns sound on
    int m_iLastSound = -1;
    int m_iEnableGetStatusErr = -1;
    int m_iLastStatusResult = 0;  // the status thread's last result as it reached the window
    Hwnd m_hWaitDlg = 0;
    Hwnd m_hHelpWnd = 0;
    // The ink information dialog while it is open; it gets every new status record.
    CInkInfoDlg* m_pInkInfoDlg = nullptr;
    std::uint32_t m_dwWaitJob = 0;  // stored while the window is moved
    // A wait notice that came while a wait dialog ran (it reached the window through the dialog's
    // message loop): handled again once the running one is done.
    std::uint32_t m_dwDeferredWaitJob = 0;
    // The job and wait reason last met without a dialog that answers it: such a reason is
    // handled once per change, not on every status, or window and meter would post each other
    // round and round.
    std::uint32_t m_dwUnansweredWaitJob = 0;
    std::uint32_t m_dwUnansweredWaitReason = 0;
    Uint m_hWaitTimer = 0;
    Uint m_hCommErrTimer = 0;
    Uint m_hProgressTimer = 0;

    // ---- job actions (detail_actions.cpp) ----
    // Disables the buttons and queues a request on the command channel.
    void RequestCommand(void (CTwCmdChnl::*pfnRequest)());
    // The utility module's entry point for trouble-shooting kinds 3 to 6.
    void RunUtility(std::uint32_t dwType, std::int16_t wMode);
    std::string LoadString(int iId) const;
};

// The window opened by PrStartView in this process, or null.
CDetail* GetCurrentDetail();
void SetCurrentDetail(CDetail* pDetail);

}  // namespace vqr
