#pragma once
// LibraryState: the library's one process-wide state object.
#include <memory>

#include "session/base_info.h"
#include "session/monitor_buffer.h"
#include "session/status_report.h"
#include "platform/resource/module.h"

namespace vqr {

class LibraryState {
public:
    // Reads the trace switch and the platform family.
    LibraryState();

    CBaseInfo& BaseInfo() { return m_cBaseInfo; }
    bool IsNTPlatform() const { return m_bNTPlatform != 0; }

    // Real status number of the last status answer that was allowed to pop up (-1 none yet); it
    // survives sessions for the life of the process.
    int m_iLastRealStatusNo = -1;
    // Model settings the status window export fills from the data file.
    int m_iInkColorNum = 4;
    int m_iSetupUtility = 0;
    int m_iLanguage = 0;
    int m_iSendResetCommand = 0;
    int m_iCommErrDisableTime = 0;
    int m_iMaintenanceTankNum = 0;
    int m_iInkTankViewCtrl = 0;
    // The default polling time (string 1340, 2..60, else 10) read by the status window export and
    // kept for the status window.
    int m_iTimerDef = 10;
    // The module dialogs and strings come from while the status window export runs (the resource
    // module it loaded), and the bitmap module that takes its place when set; null outside it.
    const platform::res::ResourceModule* m_pResourceInstance = nullptr;
    const platform::res::ResourceModule* m_pResourceOverride = nullptr;
    // The open monitoring session, or none.
    std::unique_ptr<MonitorBuffer> m_pMonitorBuffer;
    // What the last PrGetStatus that answered a status classified, for hosts that show it.
    StatusReport m_LastStatusReport;

private:
    int m_bNTPlatform;
    CBaseInfo m_cBaseInfo;
};

// The state of this process, made on first use.
LibraryState& GetLibraryState();

}  // namespace vqr
