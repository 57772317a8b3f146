#pragma once
// CResetCommand: the status window's job reset ("rj") on a command channel of its own. It names
// the job from the window's progress data (or, without any, from the progress meter) together
// with the job host's information, checks an unforced reset against the printer's status reply,
// and while a print server answers that the printer is busy or not ready it sends the reset again
// on the window's retry timer, RESET_MAX_ATTEMPTS sends in all.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/trace/trace_log.h"
#include "link/tw_cmd_chnl.h"
#include "platform/ui/types.h"
#include "progress/progress_info.h"
#include "progress/progress_meter.h"
#include "status/printer_status.h"
#include "status_window/detail/job_checks.h"

namespace vqr {

// Sends of one reset, the first included, before a busy printer is given up.
inline constexpr int RESET_MAX_ATTEMPTS = 3;
inline constexpr unsigned RESET_RETRY_MS = 500;

class CResetCommand {
public:
    // The window's timer that sends the reset again after a busy or not-ready reply.
    static constexpr platform::ui::Uint IDT_RESET_RETRY = 12;

    // pResetChnl: the printer's reset channel, its thread not started. The progress info and
    // meter are the window's and outlive this object; the names find a job in the spooler.
    CResetCommand(std::unique_ptr<CTwCmdChnl> pResetChnl, const CProgressInfo& progressInfo,
                  CProgressMeter& progressMeter, const std::string& strPrinterName, const std::string& strPortName);

    bool HasName() const { return m_pResetChnl->HasName(); }
    // Starts the channel's thread on the network channel or else the command channel. hWnd hears
    // the replies (WM_TWSENDREV) and the retry timer. 1 started, as StartBlockingThread.
    int Start(platform::ui::Hwnd hWnd, int iPeriod);
    // Stops the retry timer and the channel's thread, and closes the channel.
    void End();

    // Queues a reset of the current job: 1 when queued, which counts an attempt; 0 when the channel
    // is not open, the host information is invalid, an unforced reset does not match pStatus's
    // reply (none: no match) or the command cannot be made.
    int Send(bool bForced, const CPrinterStatus* pStatus);
    // The retry timer went off: the reset goes again, forced.
    void OnRetryTimer();
    // The reply to a reset, traced in the receiver's scope. Anything but a busy or not-ready
    // answer of a print server ends the attempts; such an answer starts the retry timer while
    // attempts remain.
    void OnReply(const TraceScope& scope, int iResult, const std::uint8_t* pReply, std::size_t nSize);

    int GetHandle() const { return m_pResetChnl->GetHandle(); }
    CTwCmdChnl& GetChannel() { return *m_pResetChnl; }
    int GetResetCount() const { return m_iResetCount; }
    // True when the printer is reached on the network channel through a print server.
    bool IsBehindPrintServer() const { return m_pResetChnl->IsWrappedChannel(); }

private:
    // The current job and its host's information; false when that information is invalid.
    bool ReadCurrentJob(const TraceScope& scope, std::uint32_t& dwJob, HOSTJOBINFO& host) const;
    // An unforced reset's checks of the job against the status reply.
    bool CheckStatusJob(const TraceScope& scope, const CPrinterStatus* pStatus, std::uint32_t dwJob,
                        const HOSTJOBINFO& host) const;

    std::unique_ptr<CTwCmdChnl> m_pResetChnl;
    const CProgressInfo& m_ProgressInfo;
    CProgressMeter& m_ProgressMeter;
    std::string m_strPrinterName;
    std::string m_strPortName;
    platform::ui::Hwnd m_hWnd = 0;
    int m_iResetCount = 0;
};

}  // namespace vqr
