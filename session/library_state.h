#pragma once
// LibraryState: the library's one process-wide state object. Hosts may call the exports from any
// thread: an export holds Lock() while it reads or changes the session state (the printer
// information record, the monitoring session, the last status number and report), never across a
// window's modal run or a wait for a job. The model settings and resource modules the status
// window reads on its own thread are atomics.
#include <atomic>
#include <memory>
#include <mutex>

#include "session/base_info.h"
#include "session/monitor_buffer.h"
#include "session/status_report.h"
#include "platform/resource/module.h"

namespace vqr {

class LibraryState {
public:
    // Reads the trace switch and the platform family.
    LibraryState();

    // Recursive: making a target key may call PrSetRegDefaultValue of this very library on the
    // same thread, inside an export that holds the lock.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(m_csState); }

    // Under Lock().
    CBaseInfo& BaseInfo() { return m_cBaseInfo; }
    // A copy of the record for code that runs without the lock.
    CBaseInfo CopyBaseInfo();
    bool IsNTPlatform() const { return m_bNTPlatform != 0; }

    // Real status number of the last status answer that was allowed to pop up (-1 none yet); it
    // survives sessions for the life of the process. Under Lock().
    int m_iLastRealStatusNo = -1;
    // Model settings the status window export fills from the data file.
    std::atomic<int> m_iInkColorNum{4};
    std::atomic<int> m_iSetupUtility{0};
    std::atomic<int> m_iLanguage{0};
    std::atomic<int> m_iSendResetCommand{0};
    std::atomic<int> m_iCommErrDisableTime{0};
    std::atomic<int> m_iMaintenanceTankNum{0};
    std::atomic<int> m_iInkTankViewCtrl{0};
    // The default polling time (string 1340, 2..60, else 10) read by the status window export and
    // kept for the status window.
    std::atomic<int> m_iTimerDef{10};
    // The module dialogs and strings come from while the status window export runs (the resource
    // module it loaded), and the bitmap module that takes its place when set; null outside it.
    std::atomic<const platform::res::ResourceModule*> m_pResourceInstance{nullptr};
    std::atomic<const platform::res::ResourceModule*> m_pResourceOverride{nullptr};
    // The open monitoring session, or none; while it is open it holds one reference on the link
    // library binding. Under Lock().
    std::unique_ptr<MonitorBuffer> m_pMonitorBuffer;
    // What the last PrGetStatus that answered a status classified, for hosts that show it. Under
    // Lock().
    StatusReport m_LastStatusReport;

private:
    std::recursive_mutex m_csState;
    int m_bNTPlatform;
    CBaseInfo m_cBaseInfo;
};

// The state of this process, made on first use.
LibraryState& GetLibraryState();

}  // namespace vqr
