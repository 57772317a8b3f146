#pragma once
// CProgressMeter: follows the print jobs handed to it, one at a time, through the progress
// interface (CProgressIFModule), keeps the tracked job's progress data record, posts
// WM_PROGRESSIF_STATUS / WM_PROGRESSIF_WAIT to its notice window and carries pause, resume and
// delete requests to the job. One worker thread per meter, started when a job is added.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ui/types.h"
#include "progress/progress_data.h"

namespace vqr {

class CProgressIFModule;

class CProgressMeter {
public:
    // Parameter selectors of SetParameter / GetParameter.
    enum : std::uint32_t { PM_PARAM_NOTICEWND = 1, PM_PARAM_AUTOCLEAR = 2 };
    static constexpr const char* kDefaultModule = "vqrprog1.dll";

    CProgressMeter();
    ~CProgressMeter();
    CProgressMeter(const CProgressMeter&) = delete;
    CProgressMeter& operator=(const CProgressMeter&) = delete;

    // 0 when the names were already given; otherwise reads the configuration and answers 1.
    int Initialize(const std::string& strPrinter, const std::string& strPort);
    // 0 for a job id already listed; otherwise lists the job, starts a worker when none will
    // reach it, and answers 1.
    int AddPMJob(std::uint32_t dwJobId, std::uint32_t dwOption);
    // 1 with the record (when pData is given) while a full update is stored; else 0.
    int GetJobStatus(PROGRESS_DATA* pData);
    void CancelJob(std::uint32_t dwJobId, std::uint32_t dwReason);
    void PauseJob(std::uint32_t dwJobId);
    void ResumeJob(std::uint32_t dwJobId);
    // 1 with the wait-reason bit to handle next (by priority), 0 when none is offered.
    int GetWaitReason(std::uint32_t* pdwReason);
    // The user interface handled these bits; the worker acknowledges them.
    void ClearWaitReason(std::uint32_t dwReasons);
    void SetParameter(std::uint32_t dwSelector, std::uint32_t dwValue);
    // 1 with the value for a known selector, else 0.
    int GetParameter(std::uint32_t dwSelector, std::uint32_t* pdwValue);
    std::uint32_t GetCurrentJob();
    int GetJobCount();
    std::uint32_t GetJobAt(int iIndex);  // 0 past the end
    int FindJob(std::uint32_t dwJobId);  // index or -1
    bool RemoveJob(std::uint32_t dwJobId);
    int GetJobHostInfo(PM_HOSTINFO* pInfo);
    INKSET_ID GetInkSetID();
    // Stops the worker and waits for it; 1.
    int Destroy();
    // Ends without stopping the worker: waits for it to end by itself, once every listed job was
    // followed to its end or has left the spooler (or when the interface does not load); 1. For a
    // caller that must not go on before its job has printed.
    int Finish();

    // The interface module, its level and the service name that Initialize settled on.
    std::string GetModuleName();
    int GetInterfaceLevel();
    std::string GetServiceName();

    // The bit GetWaitReason offers for this word (0 for none).
    static std::uint32_t SelectWaitReason(std::uint32_t dwReasons);

private:
    struct JobEntry {
        std::uint32_t dwJobId;
        std::uint32_t dwOption;
    };
    struct PendingCommand {
        std::uint32_t dwJobId = 0;  // 0: whatever job is tracked
        std::uint32_t dwCommand = 0;  // 0: none
        std::uint32_t dwReason = 0;
    };

    void SetCommand(std::uint32_t dwJobId, std::uint32_t dwCommand, std::uint32_t dwReason);
    void ProgressMain();
    void FollowJobs(std::uint32_t hIF);
    void ProgressMeterProc(std::uint32_t dwWinJob);
    int CheckWaitReason(std::uint32_t dwWinJob);
    int SendJobCommand(std::uint32_t dwWinJob);
    bool ReceiveJobInfo(std::uint32_t dwWinJob);
    bool ReceiveJobStatus();
    void RefreshHostInfo();
    bool GetJobInfoString(std::uint32_t dwType, char16_t* pszDest);
    bool IsJobRemaining();
    void DeleteOldestJob();
    bool HasPendingCommand();
    bool ReadJob(std::uint32_t dwType, void* pBuffer, std::uint32_t dwSize);
    bool WriteJob(std::uint32_t dwType, std::uint32_t dwValue);
    void PostNotice(platform::ui::Uint uMessage, std::uint32_t dwWinJob);
    // Waits dwMs or until the meter stops; false when it stops.
    bool Sleep(std::uint32_t dwMs);
    bool Stopping() const { return m_bStop.load(); }

    std::mutex m_cs;
    std::deque<JobEntry> m_JobArray;
    PROGRESS_DATA m_Data{};
    PendingCommand m_Pending;
    bool m_bProgressValid = false;
    bool m_bJobRemaining = false;
    std::uint32_t m_dwWaitReason = 0;
    std::string m_strPrinter;
    std::string m_strPort;
    std::uint32_t m_dwStartJobId = 0;
    std::uint32_t m_hProgMeterIF = 0;  // worker only
    std::uint32_t m_dwJobId = 0;       // worker only
    std::thread m_hThread;
    platform::ui::Hwnd m_hNoticeWnd = 0;
    std::uint32_t dwAutoClearFlag = 0;
    bool m_bKeepJobs = false;
    INKSET_ID m_InkSetID{0xFFFF, {}};
    std::string m_strModule = kDefaultModule;
    int m_iLevel = 1;
    std::string m_strService;

    std::unique_ptr<CProgressIFModule> m_pIF;  // worker only
    std::atomic<bool> m_bStop{false};
    std::condition_variable m_cvStop;
};

}  // namespace vqr
