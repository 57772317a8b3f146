/*
 * Follows spooler jobs through the progress-meter interface on a worker thread and keeps the
 * newest status where user-interface calls can read it. Initialize settles which interface module
 * and service to use. AddPMJob queues spooler job ids and starts ProgressMain when no worker would
 * reach them. The worker loads and opens the interface, lets FollowJobs map each current job to a
 * queued id, waits out its wait reasons and polls its status into m_Data. Commands from SetCommand
 * travel the other way, and every shared member is guarded by m_cs. Sleep waits on m_cvStop, so
 * Destroy can wake a sleeping worker at once.
 */
#include "progress/progress_meter.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/config/dat_reader.h"
#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/text.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "progress/klma.h"
#include "progress/progress_if_module.h"
#include "progress/progress_messages.h"

namespace vqr {
namespace {

namespace spool = platform::spool;

// The order in which the user interface takes wait reasons; any other bit comes after these,
// lowest first.
constexpr std::uint32_t kWaitPriority[] = {
    0x1, 0x4000, 0x8000, 0x40, 0x80, 0x100, 0x20, 0x20000, 0x10, 0x200, 0x08, 0x400, 0x02, 0x04, 0x2000, 0,
};

// Bits whose removal by the user interface is not written back to the job.
constexpr std::uint32_t kWaitNotAcknowledged[] = {0x20, 0x20000, 0};

// Pause after a status pass whose pending command, if any, went through; a failed command or an
// unfinished wait-reason pass retries after kRetryMs instead.
constexpr std::uint32_t kTrackedCycleMs = 1000;
constexpr std::uint32_t kRetryMs = 10;
// Pause between the outer passes of ProgressMain and FollowJobs, and between the polls of a wait.
constexpr std::uint32_t kPassMs = 1000;

// Copies a UTF-16 string into a stored text of PM_TEXT_UNITS units, cut to fit.
void StoreText(char16_t* pszDest, const char16_t* pszSource) {
    // The whole destination is zeroed first and at most PM_TEXT_UNITS - 1 units are copied, so the
    // stored text always ends with a zero unit; pszSource must end with a zero or be at least that
    // long.
    std::memset(pszDest, 0, PM_TEXT_UNITS * sizeof(char16_t));
    for (int i = 0; i < PM_TEXT_UNITS - 1 && pszSource[i] != 0; ++i) pszDest[i] = pszSource[i];
}

// Counts units up to the first zero but stops at nMax, so an unterminated buffer is not read past
// its end; e.g. "ab" with nMax 4 gives 2, and "abcdef" with nMax 4 gives 4.
std::size_t TextUnits(const char16_t* psz, std::size_t nMax) {
    std::size_t n = 0;
    while (n < nMax && psz[n] != 0) ++n;
    return n;
}

}  // namespace

CProgressMeter::CProgressMeter() = default;

CProgressMeter::~CProgressMeter() { Destroy(); }

// Takes effect once: when printer and port are already set, the call answers 0 and changes
// nothing. The module name comes from the driver key's ProgressDllName, or else from the driver
// data file's ProgressMeterI value. Settings are read without the lock and stored together at the
// end.
int CProgressMeter::Initialize(const std::string& strPrinter, const std::string& strPort) {
    TraceScope scope("CProgressMeter::Initialize");
    {
        std::lock_guard lock(m_cs);
        if (!m_strPrinter.empty() && !m_strPort.empty()) return 0;
    }
    DatReader reader;
    const DatSource source = DatSource::Printer(strPrinter);
    const std::string strDriverKey = DriverKeyPath(GetPrinterDriverName(strPrinter));
    std::string strModule = reader.GetPrivateRegString(source, strDriverKey, "ProgressDllName");
    TraceWrite(scope, "ProgressDllName(from driver key) = %s\n", strModule.c_str());
    if (strModule.empty()) {
        if (const auto files = GetPrinterDriverFiles(strPrinter)) {
            TraceWrite(scope, "VIF path = %s\n", files->m_strDataFile.c_str());
            strModule = ReadDriverDataValue(*files, "ProgressMeterI", MAX_PATH_UNITS);
            TraceWrite(scope, "ProgressDllName(from vif) = %s\n", strModule.c_str());
        }
    }
    // The module is loaded from beside the host program: only a plain file name may say which.
    if (!strModule.empty() && !IsPlainFileName(strModule)) {
        TraceWrite(scope, "I/F name refused: %s\n", strModule.c_str());
        strModule.clear();
    }
    // Level 2 marks a module named by the driver; ProgressMain falls back to kDefaultModule at
    // level 1 when such a module fails to load.
    int iLevel = 2;
    if (strModule.empty()) {
        TraceWrite(scope, "I/F name not found\n");
        strModule = kDefaultModule;
        iLevel = 1;
    }
    TraceWrite(scope, "I/F level = %d\n", iLevel);
    std::string strService = reader.GetPrivateRegString(source, strDriverKey, "VQRSRV_INTERNALNAME");
    // A nonzero EnableProgress debug value keeps queued jobs even when the spooler no longer
    // reports them (see IsJobRemaining).
    const bool bKeepJobs =
        RegistryKey(HKEY_LOCAL_MACHINE, REG_VQR_DEBUG).readDword("EnableProgress", 0) != 0;

    std::lock_guard lock(m_cs);
    m_strPrinter = strPrinter;
    m_strPort = strPort;
    m_strModule = std::move(strModule);
    m_iLevel = iLevel;
    m_strService = std::move(strService);
    m_bKeepJobs = bKeepJobs;
    return 1;
}

// A job id that is already queued answers 0. A new worker is started only when the list was empty
// and the worker's last IsJobRemaining found nothing. Any earlier worker is joined first, and the
// new job becomes the start job passed to KLMA_Load.
int CProgressMeter::AddPMJob(std::uint32_t dwJobId, std::uint32_t dwOption) {
    TraceScope scope("CProgressMeter::AddPMJob");
    bool bWorkerWillReachIt = false;
    {
        std::lock_guard lock(m_cs);
        const bool bListed = std::any_of(m_JobArray.begin(), m_JobArray.end(),
                                         [&](const JobEntry& e) { return e.dwJobId == dwJobId; });
        if (bListed) return 0;
        // m_bJobRemaining holds the worker's last IsJobRemaining answer; while it is true, the
        // worker loop checks the list again and finds the new entry even if the list is empty at
        // this moment.
        bWorkerWillReachIt = m_bJobRemaining || !m_JobArray.empty();
        m_JobArray.push_back({dwJobId, dwOption});
    }
    TraceWrite(scope, "job %u, option %u\n", dwJobId, dwOption);
    if (bWorkerWillReachIt) return 1;
    // Joining first lets m_hThread be reassigned, because assigning to a joinable std::thread
    // calls std::terminate.
    if (m_hThread.joinable()) m_hThread.join();
    {
        std::lock_guard lock(m_cs);
        m_dwStartJobId = dwJobId;
    }
    m_hThread = std::thread(&CProgressMeter::ProgressMain, this);
    return 1;
}

// Answers 0 until ReceiveJobStatus has stored a complete status pass, and again once
// ProgressMeterProc ends; pData may be null to only test.
int CProgressMeter::GetJobStatus(PROGRESS_DATA* pData) {
    TraceScope scope("CProgressMeter::GetJobStatus");
    std::lock_guard lock(m_cs);
    if (!m_bProgressValid) {
        TraceWrite(scope, "Progress Information : Not Found\n");
        return 0;
    }
    if (pData) *pData = m_Data;
    TraceWrite(scope, "Progress Information : Found\n");
    TraceWrite(scope, "job %u, option %u, document %s, status %#x, progress %u/%u\n", m_Data.dwJobId, m_Data.dwParam,
               platform::utf16_to_utf8(std::u16string_view(m_Data.szDocument, TextUnits(m_Data.szDocument, PM_TEXT_UNITS)))
                   .c_str(),
               m_Data.dwJobStatus, m_Data.dwProgress[0], m_Data.dwProgress[1]);
    return 1;
}

// Only one command is kept, so a later call replaces a pending one that the worker has not yet
// taken. Job id 0 applies to whichever job is being tracked (see SendJobCommand).
void CProgressMeter::SetCommand(std::uint32_t dwJobId, std::uint32_t dwCommand, std::uint32_t dwReason) {
    std::lock_guard lock(m_cs);
    m_Pending = {dwJobId, dwCommand, dwReason};
}

void CProgressMeter::CancelJob(std::uint32_t dwJobId, std::uint32_t dwReason) {
    SetCommand(dwJobId, KLM_COMMAND_DELETE, dwReason);
}

void CProgressMeter::PauseJob(std::uint32_t dwJobId) { SetCommand(dwJobId, KLM_COMMAND_PAUSE, 0); }

void CProgressMeter::ResumeJob(std::uint32_t dwJobId) { SetCommand(dwJobId, KLM_COMMAND_RESUME, 0); }

// Picks a single bit: the first kWaitPriority entry set in dwReasons, otherwise the lowest set
// bit, since x & (~x + 1) isolates it. E.g. 0x50 gives 0x40 because 0x40 comes before 0x10 in the
// list, 0x1800 has no listed bit and gives 0x800, and 0 gives 0.
std::uint32_t CProgressMeter::SelectWaitReason(std::uint32_t dwReasons) {
    for (const std::uint32_t* p = kWaitPriority; *p != 0; ++p)
        if (dwReasons & *p) return *p;
    return dwReasons & (~dwReasons + 1);
}

// Answers 0 when no wait is in progress; otherwise it reports only the one reason that should be
// shown first.
int CProgressMeter::GetWaitReason(std::uint32_t* pdwReason) {
    std::lock_guard lock(m_cs);
    if (m_dwWaitReason == 0) return 0;
    if (pdwReason) *pdwReason = SelectWaitReason(m_dwWaitReason);
    return 1;
}

// Clearing bits here ends a wait: CheckWaitReason's poll compares m_dwWaitReason with its own copy
// and writes most removed bits back to the job.
void CProgressMeter::ClearWaitReason(std::uint32_t dwReasons) {
    std::lock_guard lock(m_cs);
    m_dwWaitReason &= ~dwReasons;
}

// Unknown selectors are ignored; each PostNotice reads the notice window again, so a change
// applies to the next notice.
void CProgressMeter::SetParameter(std::uint32_t dwSelector, std::uint32_t dwValue) {
    std::lock_guard lock(m_cs);
    if (dwSelector == PM_PARAM_NOTICEWND) m_hNoticeWnd = dwValue;
    else if (dwSelector == PM_PARAM_AUTOCLEAR) dwAutoClearFlag = dwValue;
}

// Answers 0 for a null pointer or an unknown selector.
int CProgressMeter::GetParameter(std::uint32_t dwSelector, std::uint32_t* pdwValue) {
    std::lock_guard lock(m_cs);
    if (pdwValue == nullptr) return 0;
    if (dwSelector == PM_PARAM_NOTICEWND) *pdwValue = m_hNoticeWnd;
    else if (dwSelector == PM_PARAM_AUTOCLEAR) *pdwValue = dwAutoClearFlag;
    else return 0;
    return 1;
}

// The spooler job id in the current record, which is 0 after ProgressMain clears the record
// between opens.
std::uint32_t CProgressMeter::GetCurrentJob() {
    std::lock_guard lock(m_cs);
    return m_Data.dwJobId;
}

int CProgressMeter::GetJobCount() {
    std::lock_guard lock(m_cs);
    return static_cast<int>(m_JobArray.size());
}

std::uint32_t CProgressMeter::GetJobAt(int iIndex) {
    std::lock_guard lock(m_cs);
    // An out-of-range index answers 0.
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_JobArray.size()) return 0;
    return m_JobArray[static_cast<std::size_t>(iIndex)].dwJobId;
}

int CProgressMeter::FindJob(std::uint32_t dwJobId) {
    std::lock_guard lock(m_cs);
    for (std::size_t i = 0; i < m_JobArray.size(); ++i)
        if (m_JobArray[i].dwJobId == dwJobId) return static_cast<int>(i);
    return -1;
}

// True when an entry with that id was removed.
bool CProgressMeter::RemoveJob(std::uint32_t dwJobId) {
    std::lock_guard lock(m_cs);
    return std::erase_if(m_JobArray, [&](const JobEntry& e) { return e.dwJobId == dwJobId; }) != 0;
}

// Copies the host information last stored by RefreshHostInfo, together with its read flag, so a
// caller can tell a failed read from zero bytes.
int CProgressMeter::GetJobHostInfo(PM_HOSTINFO* pInfo) {
    if (pInfo == nullptr) return 0;
    std::lock_guard lock(m_cs);
    std::memcpy(pInfo->byHostInfo, m_Data.byHostInfo, sizeof pInfo->byHostInfo);
    pInfo->wHostInfoTail = m_Data.wHostInfoTail;
    pInfo->bHostInfoRead = m_Data.bHostInfoRead;
    return 1;
}

INKSET_ID CProgressMeter::GetInkSetID() {
    std::lock_guard lock(m_cs);
    return m_InkSetID;
}

std::string CProgressMeter::GetModuleName() {
    std::lock_guard lock(m_cs);
    return m_strModule;
}

int CProgressMeter::GetInterfaceLevel() {
    std::lock_guard lock(m_cs);
    return m_iLevel;
}

std::string CProgressMeter::GetServiceName() {
    std::lock_guard lock(m_cs);
    return m_strService;
}

// Sets m_bStop under the lock and wakes any Sleep, so the worker leaves its loops at the next
// Stopping check; the join then waits for it to reach KLMA_Free. Without a joinable thread the
// call does nothing.
int CProgressMeter::Destroy() {
    if (m_hThread.joinable()) {
        {
            std::lock_guard lock(m_cs);
            m_bStop = true;
        }
        m_cvStop.notify_all();
        m_hThread.join();
    }
    return 1;
}

// Waits for the worker to run out of jobs on its own, without asking it to stop.
int CProgressMeter::Finish() {
    if (m_hThread.joinable()) m_hThread.join();
    return 1;
}

// Returns true after the full timeout and false as soon as a stop is requested, because wait_for
// with a predicate answers the predicate's value.
bool CProgressMeter::Sleep(std::uint32_t dwMs) {
    std::unique_lock lock(m_cs);
    return !m_cvStop.wait_for(lock, std::chrono::milliseconds(dwMs), [this] { return Stopping(); });
}

bool CProgressMeter::HasPendingCommand() {
    std::lock_guard lock(m_cs);
    return m_Pending.dwCommand != 0;
}

// Reads one field of the tracked job m_dwJobId through the open handle m_hProgMeterIF; the size
// reported as needed is ignored.
bool CProgressMeter::ReadJob(std::uint32_t dwType, void* pBuffer, std::uint32_t dwSize) {
    std::uint32_t dwNeeded = 0;
    return m_pIF->KLMA_GetJobInfo(m_hProgMeterIF, m_dwJobId, dwType, pBuffer, dwSize, &dwNeeded) != 0;
}

bool CProgressMeter::WriteJob(std::uint32_t dwType, std::uint32_t dwValue) {
    return m_pIF->KLMA_SetJobInfo(m_hProgMeterIF, m_dwJobId, dwType, &dwValue) != 0;
}

// The window is copied under the lock but posted to outside it. Nothing is posted when no window
// is set or the window no longer exists; wParam is 0 and lParam carries the spooler job id.
void CProgressMeter::PostNotice(platform::ui::Uint uMessage, std::uint32_t dwWinJob) {
    platform::ui::Hwnd hWnd = 0;
    {
        std::lock_guard lock(m_cs);
        hWnd = m_hNoticeWnd;
    }
    if (hWnd != 0 && platform::ui::is_window(hWnd))
        platform::ui::post_message(hWnd, uMessage, 0, static_cast<platform::ui::LParam>(dwWinJob));
}

// Used when loading fails: the entry dropped is the first queued one, the entry that started the
// worker.
void CProgressMeter::DeleteOldestJob() {
    std::lock_guard lock(m_cs);
    if (!m_JobArray.empty()) m_JobArray.pop_front();
}

// Worker thread body. The settings are copied under the lock once. A level-2 module that fails to
// load is replaced by kDefaultModule at level 1, and that change is stored so GetModuleName and
// GetInterfaceLevel report it. Each pass opens the interface with the first queued job id that
// yields a handle, follows jobs on it, then clears the record and any pending command and closes
// the handle.
void CProgressMeter::ProgressMain() {
    TraceScope scope("CProgressMeter::ProgressMain");
    std::string strModule, strPrinter, strService;
    std::uint32_t dwStartJob = 0;
    {
        std::lock_guard lock(m_cs);
        strModule = m_strModule;
        strPrinter = m_strPrinter;
        strService = m_strService;
        dwStartJob = m_dwStartJobId;
    }
    m_pIF = std::make_unique<CProgressIFModule>();
    const char* pszService = strService.empty() ? nullptr : strService.c_str();
    bool bLoaded = m_pIF->KLMA_Load(strModule, strPrinter, dwStartJob, pszService) != 0;
    if (!bLoaded && GetInterfaceLevel() == 2) {
        {
            std::lock_guard lock(m_cs);
            m_strModule = kDefaultModule;
            m_iLevel = 1;
        }
        bLoaded = m_pIF->KLMA_Load(kDefaultModule, strPrinter, dwStartJob, pszService) != 0;
    }
    if (!bLoaded) {
        TraceWrite(scope, "*** Error *** : KLMA_Load\n");
        DeleteOldestJob();
        m_pIF.reset();
        return;
    }
    std::string strPort;
    int iLevel = 1;
    {
        std::lock_guard lock(m_cs);
        strPort = m_strPort;
        iLevel = m_iLevel;
    }
    // IsJobRemaining also drops jobs the spooler no longer knows, so the loop ends when the list
    // is empty or a stop is requested.
    while (!Stopping() && IsJobRemaining()) {
        std::deque<JobEntry> jobs;
        {
            std::lock_guard lock(m_cs);
            // Works on a copy, so each KLMA_Open runs without the lock held.
            jobs = m_JobArray;
        }
        for (const JobEntry& entry : jobs) {
            const std::uint32_t dwJob = entry.dwJobId;
            m_hProgMeterIF = m_pIF->KLMA_Open(strPrinter.c_str(), strPort.c_str(), static_cast<std::uint32_t>(iLevel),
                                              &dwJob, sizeof dwJob);
            if (m_hProgMeterIF != 0) break;
        }
        if (m_hProgMeterIF == 0) {
            TraceWrite(scope, "*** Error *** : KLMA_Open : m_hProgMeterIF == NULL\n");
        } else {
            FollowJobs(m_hProgMeterIF);
            {
                std::lock_guard lock(m_cs);
                // Clearing the record and the pending command here keeps anything left from the
                // closed handle out of the next open.
                m_Data = PROGRESS_DATA{};
                m_Pending = {};
            }
            m_pIF->KLMA_Close(m_hProgMeterIF);
            m_hProgMeterIF = 0;
        }
        Sleep(kPassMs);
    }
    m_pIF->KLMA_Free();
    m_pIF.reset();
}

// While the handle tests good, asks which job the interface is on and maps it to a spooler job id
// through KLM_JOBINFO_WINJOBID. Only ids that are queued get tracked; other ids are polled again
// after kPassMs. After tracking, a final status notice is posted and the job leaves the queue.
void CProgressMeter::FollowJobs(std::uint32_t hIF) {
    TraceScope scope("CProgressMeter::FollowJobs");
    while (!Stopping() && m_pIF->KLMA_Test(hIF) != 0) {
        m_dwJobId = m_pIF->KLMA_GetCurrentJob(hIF);
        std::uint32_t dwWinJob = 0;
        if (!ReadJob(KLM_JOBINFO_WINJOBID, &dwWinJob, sizeof dwWinJob)) {
            TraceWrite(scope, "*** Error *** : KLMA_GetJobInfo\n");
        } else {
            JobEntry entry{0, 0};
            {
                std::lock_guard lock(m_cs);
                for (const JobEntry& e : m_JobArray)
                    if (e.dwJobId == dwWinJob) entry = e;
                if (entry.dwJobId != 0) {
                    m_Data = PROGRESS_DATA{};
                    m_Data.dwJobId = entry.dwJobId;
                    m_Data.dwParam = entry.dwOption;
                }
            }
            if (entry.dwJobId != 0) {
                RefreshHostInfo();
                // ProgressMeterProc runs only when no wait reason is left; 0 means the job went
                // away or a stop came during the wait.
                if (CheckWaitReason(dwWinJob) == 1) ProgressMeterProc(dwWinJob);
                // On a stop, the job stays queued and no final notice is posted.
                if (Stopping()) break;
                PostNotice(WM_PROGRESSIF_STATUS, dwWinJob);
                RemoveJob(dwWinJob);
                m_dwJobId = 0;
            }
        }
        Sleep(kPassMs);
    }
}

// Brackets tracking with KLMA_StartProgress and KLMA_EndProgress. After one read of the document
// and paper data, it loops while KLMA_TestJob answers nonzero: wait reasons come first, then a
// status read. A good read posts a notice and sends any pending command, and GetJobStatus answers
// 0 again once tracking ends.
void CProgressMeter::ProgressMeterProc(std::uint32_t dwWinJob) {
    TraceScope scope("CProgressMeter::ProgressMeterProc");
    m_pIF->KLMA_StartProgress(m_hProgMeterIF, m_dwJobId);
    ReceiveJobInfo(dwWinJob);
    if (m_pIF->KLMA_TestJob(m_hProgMeterIF, m_dwJobId) != 0) {
        while (!Stopping()) {
            RefreshHostInfo();
            std::uint32_t dwWait = kRetryMs;
            if (CheckWaitReason(dwWinJob) == 0) {
                dwWait = kRetryMs;
            } else if (ReceiveJobStatus()) {
                PostNotice(WM_PROGRESSIF_STATUS, dwWinJob);
                // A full second passes only when no command was pending or the command went
                // through; otherwise the next pass comes after kRetryMs.
                dwWait = SendJobCommand(dwWinJob) != 0 ? kTrackedCycleMs : kRetryMs;
            } else {
                TraceWrite(scope, "error ReceiveJobStatus\n");
            }
            Sleep(dwWait);
            if (m_pIF->KLMA_TestJob(m_hProgMeterIF, m_dwJobId) == 0) break;
        }
    }
    m_pIF->KLMA_EndProgress(m_hProgMeterIF, m_dwJobId);
    std::lock_guard lock(m_cs);
    m_bProgressValid = false;
}

// Answers 1 when no wait reason is left, and 0 when the job ended or a stop came during the wait.
// Three kinds of reason are acknowledged by writing them back to the job: the internal bit,
// reasons in the auto-clear mask, and an ink-set reason whose ink set cannot be read. What is left
// is published in m_dwWaitReason, announced with WM_PROGRESSIF_WAIT and polled every kPassMs.
int CProgressMeter::CheckWaitReason(std::uint32_t dwWinJob) {
    TraceScope scope("CProgressMeter::CheckWaitReason");
    std::uint32_t dwReasons = 0;
    if (!ReadJob(KLM_JOBINFO_WAITREASON, &dwReasons, sizeof dwReasons)) {
        TraceWrite(scope, "WaitReason Not Found\n");
        dwReasons = 0;
    }
    if (dwReasons == 0) {
        std::lock_guard lock(m_cs);
        m_dwWaitReason = 0;
        return 1;
    }
    if (dwReasons & KLM_WAIT_INTERNAL) {
        dwReasons &= ~KLM_WAIT_INTERNAL;
        WriteJob(KLM_JOBINFO_WAITREASON, KLM_WAIT_INTERNAL);
    }
    std::uint32_t dwAutoClear = 0;
    {
        std::lock_guard lock(m_cs);
        dwAutoClear = dwAutoClearFlag;
    }
    // E.g. reasons 0x41 with an auto-clear mask of 0x1 write 0x1 back and leave 0x40 to wait for.
    if (const std::uint32_t dwAuto = dwReasons & dwAutoClear; dwAuto != 0) {
        WriteJob(KLM_JOBINFO_WAITREASON, dwAuto);
        TraceWrite(scope, "AutoClear : dwAutoClearFlag = 0x%08x\n", dwAutoClear);
        dwReasons &= ~dwAuto;
    }
    if (dwReasons & KLM_WAIT_INKSET) {
        // The ink set is stored whether or not the read succeeded.
        INKSET_ID inkSet{};
        const bool bRead = ReadJob(KLM_JOBINFO_INKSET, &inkSet, sizeof inkSet);
        {
            std::lock_guard lock(m_cs);
            m_InkSetID = inkSet;
        }
        if (!bRead) {
            WriteJob(KLM_JOBINFO_WAITREASON, KLM_WAIT_INKSET);
            dwReasons &= ~KLM_WAIT_INKSET;
        }
    }
    if (dwReasons != 0) {
        {
            std::lock_guard lock(m_cs);
            m_dwWaitReason = dwReasons;
        }
        PostNotice(WM_PROGRESSIF_WAIT, dwWinJob);
        while (dwReasons != 0) {
            if (m_pIF->KLMA_TestJob(m_hProgMeterIF, m_dwJobId) == 0) {
                TraceWrite(scope, "*** Error *** : KLMA_TestJob\n");
                std::lock_guard lock(m_cs);
                m_dwWaitReason = 0;
                return 0;
            }
            Sleep(kPassMs);
            // A pending command takes the whole pass; changes to m_dwWaitReason are then picked up
            // on a later pass.
            if (HasPendingCommand()) {
                SendJobCommand(dwWinJob);
            } else {
                std::uint32_t dwRemains = 0;
                {
                    std::lock_guard lock(m_cs);
                    dwRemains = m_dwWaitReason;
                }
                if (dwRemains != dwReasons) {
                    // XOR gives the bits cleared through ClearWaitReason, e.g. 0x60 becoming 0x40
                    // gives 0x20. The change is kept silent only when it equals one listed bit:
                    // 0x20 cleared alone is not written back, but 0x20 cleared together with 0x40
                    // is.
                    const std::uint32_t dwHandled = dwRemains ^ dwReasons;
                    const bool bSilent = std::find(std::begin(kWaitNotAcknowledged), std::end(kWaitNotAcknowledged),
                                                   dwHandled) != std::end(kWaitNotAcknowledged);
                    if (!bSilent) WriteJob(KLM_JOBINFO_WAITREASON, dwHandled);
                    // Continuing with the remaining bits ends the wait once all of them are
                    // cleared.
                    dwReasons = dwRemains;
                    TraceWrite(scope, "Remainder WaitReason : dwRemainsReason = 0x%08x\n", dwRemains);
                }
            }
            if (Stopping()) return 0;
        }
    }
    TraceWrite(scope, "Complete : CheckWaitReason\n");
    std::lock_guard lock(m_cs);
    m_dwWaitReason = 0;
    return 1;
}

// Takes the pending command and clears it, so each command is sent at most once. Answers 1 when
// nothing was pending, when the command names another job, when the job reports that it takes no
// control, and for an unknown command. Answers 0 when the status read or a write fails, or when
// the job is already in the requested state.
int CProgressMeter::SendJobCommand(std::uint32_t dwWinJob) {
    TraceScope scope("CProgressMeter::SendJobCommand");
    PendingCommand cmd;
    {
        std::lock_guard lock(m_cs);
        cmd = m_Pending;
        m_Pending = {};
    }
    if (cmd.dwCommand == 0) return 1;
    if (cmd.dwJobId != 0 && cmd.dwJobId != dwWinJob) return 1;
    switch (cmd.dwCommand) {
    case KLM_COMMAND_PAUSE:
    case KLM_COMMAND_RESUME: {
        std::uint32_t dwStatus = 0;
        if (!ReadJob(KLM_JOBINFO_JOBSTATUS, &dwStatus, sizeof dwStatus)) return 0;
        if (dwStatus & KLM_JOBSTATUS_NOCONTROL) return 1;
        const bool bPaused = (dwStatus & KLM_JOBSTATUS_PAUSED) != 0;
        // Pausing a paused job, or resuming one that is not paused, is not sent and answers 0.
        if (bPaused == (cmd.dwCommand == KLM_COMMAND_PAUSE)) return 0;
        return WriteJob(KLM_JOBINFO_COMMAND, cmd.dwCommand) ? 1 : 0;
    }
    case KLM_COMMAND_DELETE: {
        // The delete reason is written first; the delete is sent even if that write fails, and
        // only the delete's result counts.
        const bool bReason = WriteJob(KLM_JOBINFO_DELREASON, cmd.dwReason);
        TraceWrite(scope, "KLM_JOBINFO_DELREASON : %s\n", bReason ? "TRUE" : "FALSE");
        const bool bDeleted = WriteJob(KLM_JOBINFO_COMMAND, KLM_COMMAND_DELETE);
        TraceWrite(scope, "KLM_COMMAND_DELETE : %s\n", bDeleted ? "TRUE" : "FALSE");
        return bDeleted ? 1 : 0;
    }
    default:
        // Commands from KLM_COMMAND_BKSAVE through KLM_COMMAND_CLCONT_MSGOFF are passed on as they
        // are; any other command is dropped with 1.
        if (cmd.dwCommand >= KLM_COMMAND_BKSAVE && cmd.dwCommand <= KLM_COMMAND_CLCONT_MSGOFF)
            return WriteJob(KLM_JOBINFO_COMMAND, cmd.dwCommand) ? 1 : 0;
        return 1;
    }
}

// Starts the record of a newly tracked job with its document name and paper ids. The three paper
// texts are read only when the ids were read, and they are zeroed beforehand, so they stay empty
// otherwise. True only when both reads succeeded; ProgressMeterProc ignores the result.
bool CProgressMeter::ReceiveJobInfo(std::uint32_t dwWinJob) {
    TraceScope scope("CProgressMeter::ReceiveJobInfo");
    // KLM_SIZE_TEXT is a byte count, so the buffer holds half as many UTF-16 units.
    char16_t szDocument[KLM_SIZE_TEXT / 2] = {};
    std::uint16_t wPaperID[3] = {};
    const bool bDocument = ReadJob(KLM_JOBINFO_DOCUMENT, szDocument, KLM_SIZE_TEXT);
    const bool bPaper = ReadJob(KLM_JOBINFO_PAPERIDS, wPaperID, KLM_SIZE_PAPERIDS);
    {
        std::lock_guard lock(m_cs);
        m_Data.dwJobId = dwWinJob;
        StoreText(m_Data.szDocument, szDocument);
        std::memset(m_Data.szPaperSource, 0, sizeof m_Data.szPaperSource);
        std::memset(m_Data.szMediaType, 0, sizeof m_Data.szMediaType);
        std::memset(m_Data.szPaperSize, 0, sizeof m_Data.szPaperSize);
        if (bPaper) {
            std::memcpy(m_Data.wPaperID, wPaperID, sizeof wPaperID);
            GetJobInfoString(KLM_JOBINFO_PAPERSOURCE, m_Data.szPaperSource);
            GetJobInfoString(KLM_JOBINFO_MEDIATYPE, m_Data.szMediaType);
            GetJobInfoString(KLM_JOBINFO_PAPERSIZE, m_Data.szPaperSize);
        } else {
            std::memset(m_Data.wPaperID, 0, sizeof m_Data.wPaperID);
        }
    }
    TraceWrite(scope, bDocument && bPaper ? "success Doc and Property\n" : "error Doc/Property\n");
    return bDocument && bPaper;
}

// Reads the document again only while the record still has no name. Sheets, progress and status
// must all be read, or nothing is stored and the answer is false. Paper data and the extra value
// are optional; a missing extra value is stored as 0 with bExtraRead cleared.
bool CProgressMeter::ReceiveJobStatus() {
    TraceScope scope("CProgressMeter::ReceiveJobStatus");
    bool bDocumentEmpty = false;
    {
        std::lock_guard lock(m_cs);
        bDocumentEmpty = m_Data.szDocument[0] == 0;
    }
    char16_t szDocument[KLM_SIZE_TEXT / 2] = {};
    const bool bDocument = bDocumentEmpty && ReadJob(KLM_JOBINFO_DOCUMENT, szDocument, KLM_SIZE_TEXT);
    std::uint16_t wPaperID[3] = {};
    const bool bPaper = ReadJob(KLM_JOBINFO_PAPERIDS, wPaperID, KLM_SIZE_PAPERIDS);
    std::uint32_t dwSheet[2] = {}, dwProgress[2] = {}, dwExtra = 0, dwStatus = 0;
    const bool bSheets = ReadJob(KLM_JOBINFO_SHEETS, dwSheet, sizeof dwSheet);
    if (!bSheets) TraceWrite(scope, "error KLM_JOBINFO_SHEETS\n");
    const bool bProgress = ReadJob(KLM_JOBINFO_PROGRESS, dwProgress, sizeof dwProgress);
    if (!bProgress) TraceWrite(scope, "error KLM_JOBINFO_PROGRESS\n");
    const bool bExtra = ReadJob(KLM_JOBINFO_EXTRA, &dwExtra, sizeof dwExtra);
    if (!bExtra) dwExtra = 0;
    const bool bStatus = ReadJob(KLM_JOBINFO_JOBSTATUS, &dwStatus, sizeof dwStatus);
    if (!bStatus) TraceWrite(scope, "error KLM_JOBINFO_JOBSTATUS\n");
    if (!bSheets || !bProgress || !bStatus) return false;

    std::lock_guard lock(m_cs);
    if (bDocument) {
        // A document name too long for the stored text is stored as empty rather than cut.
        if (TextUnits(szDocument, KLM_SIZE_TEXT / 2) < PM_TEXT_UNITS) StoreText(m_Data.szDocument, szDocument);
        else std::memset(m_Data.szDocument, 0, sizeof m_Data.szDocument);
    }
    if (bPaper) {
        std::memcpy(m_Data.wPaperID, wPaperID, sizeof wPaperID);
        GetJobInfoString(KLM_JOBINFO_PAPERSOURCE, m_Data.szPaperSource);
        GetJobInfoString(KLM_JOBINFO_MEDIATYPE, m_Data.szMediaType);
        GetJobInfoString(KLM_JOBINFO_PAPERSIZE, m_Data.szPaperSize);
    }
    m_Data.dwJobStatus = dwStatus;
    std::memcpy(m_Data.dwSheet, dwSheet, sizeof dwSheet);
    std::memcpy(m_Data.dwProgress, dwProgress, sizeof dwProgress);
    m_Data.bExtraRead = bExtra ? 1 : 0;
    m_Data.dwExtra = dwExtra;
    m_bProgressValid = true;
    return true;
}

// Reads the host information block, which starts zeroed, into the record along with its read flag.
// Bytes 32 and 33 form a little-endian 16-bit value kept in wHostInfoTail, e.g. bytes 0x34 and
// 0x12 give 0x1234.
void CProgressMeter::RefreshHostInfo() {
    TraceScope scope("CProgressMeter::RefreshHostInfo");
    std::lock_guard lock(m_cs);
    std::uint8_t byHost[KLM_SIZE_HOSTINFO] = {};
    const bool bRead = ReadJob(KLM_JOBINFO_HOSTINFO, byHost, sizeof byHost);
    m_Data.bHostInfoRead = bRead ? 1 : 0;
    std::memcpy(m_Data.byHostInfo, byHost, PM_HOSTINFO_BYTES);
    m_Data.wHostInfoTail = static_cast<std::uint16_t>(byHost[32] | (byHost[33] << 8));
    TraceWrite(scope, "Get HostInfo result = %d\n", bRead ? 1 : 0);
    TraceWrite(scope, "Host infomation m1 = %#x\n", byHost[1]);
    TraceWrite(scope, "Host infomation Length = %#x\n", byHost[0]);
    TraceDump(scope, byHost, sizeof byHost, "HostInfo : ");
}

// The text is stored even when the read fails; the buffer starts zero-filled.
bool CProgressMeter::GetJobInfoString(std::uint32_t dwType, char16_t* pszDest) {
    char16_t szText[KLM_SIZE_TEXT / 2] = {};
    const bool bRead = ReadJob(dwType, szText, KLM_SIZE_TEXT);
    StoreText(pszDest, szText);
    return bRead;
}

// Unless m_bKeepJobs is set, drops each queued job for which the spooler needs no size or answers
// ERROR_INVALID_PARAMETER. The answer is also kept in m_bJobRemaining, which AddPMJob uses to
// decide whether to start a worker.
bool CProgressMeter::IsJobRemaining() {
    TraceScope scope("CProgressMeter::IsJobRemaining");
    std::lock_guard lock(m_cs);
    if (!m_bKeepJobs) {
        spool::PrinterHandle hPrinter;
        if (auto spooler = spool::spooler()) spooler->open_printer(m_strPrinter, hPrinter);
        std::erase_if(m_JobArray, [&](const JobEntry& e) {
            spool::JobInfo info;
            std::uint32_t dwNeeded = 0;
            const long lResult = hPrinter.get_job(e.dwJobId, 1, info, &dwNeeded, 1);
            return dwNeeded == 0 || lResult == spool::ERROR_INVALID_PARAMETER;
        });
    }
    m_bJobRemaining = !m_JobArray.empty();
    if (!m_bJobRemaining) TraceWrite(scope, "size of m_JobArray = 0\n");
    return m_bJobRemaining;
}

}  // namespace vqr
