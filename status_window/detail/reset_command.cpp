/*
 * Carries out the job reset over its own command channel. Start runs the channel's thread with the
 * window as receiver, Send checks and queues the command, and OnReply and OnRetryTimer repeat it
 * while a print server reports the printer busy. m_iResetCount links them: Send counts each queued
 * command, and OnReply compares that count with RESET_MAX_ATTEMPTS and clears it when the attempts
 * end. End kills the timer, stops the thread and closes the channel.
 */
#include "status_window/detail/reset_command.h"

#include <algorithm>
#include <utility>

#include "platform/ui/loop.h"
#include "status_window/detail/command_replies.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// Channels tried for the reset, network first; the list's size goes to the thread in bytes.
constexpr std::uint32_t RESET_CHANNELS[] = {TW_CHANNEL_NETWORK, TW_CHANNEL_COMMAND, 0};
constexpr std::uint16_t CHANNEL_MODE_NETWORK = 0x8000;

}  // namespace

CResetCommand::CResetCommand(std::unique_ptr<CTwCmdChnl> pResetChnl, const CProgressInfo& progressInfo,
                             CProgressMeter& progressMeter, const std::string& strPrinterName,
                             const std::string& strPortName)
    : m_pResetChnl(std::move(pResetChnl)),
      m_ProgressInfo(progressInfo),
      m_ProgressMeter(progressMeter),
      m_strPrinterName(strPrinterName),
      m_strPortName(strPortName) {}

int CResetCommand::Start(ui::Hwnd hWnd, int iPeriod) {
    // The window is kept for the retry timer and for End.
    m_hWnd = hWnd;
    return m_pResetChnl->StartBlockingThread(hWnd, RESET_CHANNELS, sizeof(RESET_CHANNELS), iPeriod, nullptr, nullptr);
}

void CResetCommand::End() {
    // Without a started window there is no timer to kill.
    if (m_hWnd != 0) ui::kill_timer(m_hWnd, IDT_RESET_RETRY);
    m_pResetChnl->EndBlockingThread(1);
    m_pResetChnl->CloseChannel();
}

bool CResetCommand::ReadCurrentJob(const TraceScope& scope, std::uint32_t& dwJob, HOSTJOBINFO& host) const {
    bool bHost = false;
    PROGRESS_DATA data{};
    // The window's progress data is preferred, and the meter is asked only when there is none.
    // dwJob is set either way, even when the host information turns out invalid.
    if (m_ProgressInfo.GetProgressData(&data, true) != 0) {
        dwJob = data.dwJobId;
        bHost = ReadHostJobInfo(data.byHostInfo, data.wHostInfoTail, data.bHostInfoRead, host);
    } else {
        TraceWrite(scope, "JobInfo from ProgressIFTask\n");
        dwJob = m_ProgressMeter.GetCurrentJob();
        PM_HOSTINFO info{};
        m_ProgressMeter.GetJobHostInfo(&info);
        bHost = ReadHostJobInfo(info.byHostInfo, info.wHostInfoTail, info.bHostInfoRead, host);
    }
    TraceWrite(scope, "Current Job ID : 0x%08X\n", dwJob);
    TraceWrite(scope, "Host infomation m1 = %#x\n", host.m1);
    TraceWrite(scope, "Host infomation Length = %#x\n", host.byLength);
    // A length that does not fit the name bytes was refused above; the dump stays inside them.
    TraceDump(scope, host.Name, std::min<std::uint32_t>(host.byLength, sizeof host.Name), "Binary_Data:");
    return bHost;
}

bool CResetCommand::CheckStatusJob(const TraceScope& scope, const CPrinterStatus* pStatus, std::uint32_t dwJob,
                                   const HOSTJOBINFO& host) const {
    StatusBuff reply{};
    std::uint32_t dwStatusJob = 0;
    if (pStatus == nullptr || pStatus->GetStatusBuff(&reply) == 0 || pStatus->GetStatusJobID(&dwStatusJob) == 0)
        return false;
    TraceWrite(scope, "Status Job ID : 0x%08X\n", dwStatusJob);
    ResetConnection connection = ResetConnection::Local;
    // Without the network mode bit the reset is local. With it, the network channel means a
    // network connection and any other channel a shared one.
    if (static_cast<std::uint16_t>(m_pResetChnl->GetSelectedMode()) & CHANNEL_MODE_NETWORK)
        connection = m_pResetChnl->GetSelectedChannel() == TW_CHANNEL_NETWORK ? ResetConnection::Network : ResetConnection::Share;
    // The EMF check is made only for a shared connection, the one case where it decides the name
    // check.
    const bool bEMFSpool = connection == ResetConnection::Share &&
                           CPrinterStatus::IsEMFSpool(dwJob, m_strPrinterName, m_strPortName) != 0;
    return CheckResetJob(scope, connection, bEMFSpool, host, dwJob, reply);
}

int CResetCommand::Send(bool bForced, const CPrinterStatus* pStatus) {
    TraceScope scope("CResetCommand::Send");
    if (!m_pResetChnl->IsOpen()) return 0;

    std::uint32_t dwJob = 0;
    HOSTJOBINFO host;
    if (!ReadCurrentJob(scope, dwJob, host)) {
        TraceWrite(scope, "HostInfo is invalid\n");
        return 0;
    }
    // A forced reset skips the status checks, so it needs no status object.
    if (!bForced && !CheckStatusJob(scope, pStatus, dwJob, host)) return 0;

    TraceWrite(scope, "Send command !!\n");
    if (m_pResetChnl->ResetPrinterRJ(dwJob, host.m1, host.Name, host.byLength) < 0) {
        TraceWrite(scope, "rj command cannot be made\n");
        return 0;
    }
    // Only a queued command counts as an attempt.
    ++m_iResetCount;
    return 1;
}

void CResetCommand::OnRetryTimer() {
    TraceScope scope("CResetCommand::OnRetryTimer");
    // The timer is killed first so each retry fires once, and the forced send takes no status.
    ui::kill_timer(m_hWnd, IDT_RESET_RETRY);
    TraceWrite(scope, "Reset retry : %d\n", m_iResetCount);
    Send(true, nullptr);
}

void CResetCommand::OnReply(const TraceScope& scope, int iResult, const std::uint8_t* pReply, std::size_t nSize) {
    // A reply that is not from a print server, or a failed result, ends the attempts.
    if (m_pResetChnl->GetPrintServerType() != PRINT_SERVER_YES || iResult <= 0) {
        m_iResetCount = 0;
        return;
    }
    switch (ClassifyResetReply(pReply, nSize)) {
    case ResetReply::Ok:
        m_iResetCount = 0;
        break;
    case ResetReply::Retry:
        // Example: the first send makes the count 1. Busy replies after counts 1 and 2 start the
        // timer, and a busy reply after the third send gives up, so there are three sends in all.
        if (m_iResetCount < RESET_MAX_ATTEMPTS) {
            ui::set_timer(m_hWnd, IDT_RESET_RETRY, RESET_RETRY_MS);
        } else {
            TraceWrite(scope, "Reset given up after %d attempts\n", m_iResetCount);
            m_iResetCount = 0;
        }
        break;
    case ResetReply::Other:
        // Other replies leave the count unchanged, so a later busy answer still counts the earlier
        // sends.
        break;
    }
}

}  // namespace vqr
