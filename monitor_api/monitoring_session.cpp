// The monitoring session exports: PrReleaseRegistry, PrMonitoringStart, PrGetChannel,
// PrCheckModelID and PrMonitoringEnd.
#include <cstdint>
#include <mutex>
#include <optional>

#include "foundation/trace/trace_log.h"
#include "link/tw_api.h"
#include "link/tw_api_channel.h"
#include "monitor_api/vqrmon.h"
#include "session/export_args.h"
#include "foundation/guards/export_guard.h"
#include "session/library_state.h"
#include "session/link_name.h"
#include "session/print_job_block.h"
#include "platform/core/text.h"
#include "progress/progress_meter.h"

namespace vqr {

namespace {

// Only records the printer's details in the shared state under the lock, with an empty data file
// and resource. It answers 1 when SetPrinterInformation reports a negative state and 0 otherwise.
int ReleaseRegistry(const std::string& strPrinter, const std::string& strDriver, const std::string& strPort,
                    const std::string& strModelId) {
    TraceScope cTrace("PrReleaseRegistry()");
    TraceWrite(cTrace, "Printer = %s, Driver = %s, Port = %s, ModelID = %s\n", strPrinter.c_str(), strDriver.c_str(),
               strPort.c_str(), strModelId.c_str());
    LibraryState& cState = GetLibraryState();
    const std::unique_lock lock = cState.Lock();
    const int iState =
        cState.BaseInfo().SetPrinterInformation(strPrinter, strDriver, strPort, strModelId, {}, {}, nullptr);
    const int iResult = iState < 0 ? 1 : 0;
    TraceWrite(cTrace, "PrReleaseRegistry : Result : %d\n", iResult);
    return iResult;
}

// Follows the job with a meter of its own until the meter has no job left. Nobody answers its
// wait reasons here, so the meter acknowledges every one of them itself.
void WaitForPrintToFileJob(const std::string& strPrinter, const std::string& strPort, std::uint32_t dwJobId) {
    CProgressMeter cMeter;
    // An Initialize result other than 1 returns at once, so the host is then not held at all.
    if (cMeter.Initialize(strPrinter, strPort) != 1) return;
    cMeter.SetParameter(CProgressMeter::PM_PARAM_AUTOCLEAR, 0xFFFFFFFF);
    cMeter.AddPMJob(dwJobId, 0);
    cMeter.Finish();
}

// Opens a monitoring session by creating the MonitorBuffer that PrGetChannel, PrGetStatus,
// PrCheckModelID and PrMonitoringEnd need. It answers 0 when a session is opened or one is already
// open. It answers 1 for a job printed to a file, when the link library is unavailable, or when
// the printer details were rejected.
int MonitoringStart(std::uint32_t hMonWnd, const std::string& strPrinter, const std::string& strDriver,
                    const std::string& strPort, const std::string& strModelId, const std::string& strDataFile,
                    const std::string& strResource, const void* pJobBlock) {
    TraceScope cTrace("PrMonitoringStart()");
    TraceWrite(cTrace, "hMonWnd = %#x, Printer = %s, Driver = %s, Port = %s, ModelID = %s, DataFile = %s, Res = %s\n",
               hMonWnd, strPrinter.c_str(), strDriver.c_str(), strPort.c_str(), strModelId.c_str(),
               strDataFile.c_str(), strResource.c_str());
    LibraryState& cState = GetLibraryState();
    std::unique_lock lock = cState.Lock();
    // The details are recorded even on the paths that later return 1 without opening a session.
    const int iState = cState.BaseInfo().SetPrinterInformation(strPrinter, strDriver, strPort, strModelId, strDataFile,
                                                               strResource, nullptr);
    // A job printed to a file is never monitored: the host is held until the job has printed,
    // and no session is opened for it. Other threads' exports go on meanwhile.
    if (const std::optional<std::uint32_t> dwJobId = ReadPrintToFileJob(pJobBlock)) {
        lock.unlock();
        TraceWrite(cTrace, "JobID : %08x\n", *dwJobId);
        WaitForPrintToFileJob(strPrinter, strPort, *dwJobId);
        return 1;
    }
    CTwApi cTwApi;
    if (!cTwApi.IsEnable()) {
        TraceWrite(cTrace, "PrMonitoringStart : error : twapi is disable\n");
        return 1;
    }
    // This check runs only after the print-to-file branch, so a job printed to a file is waited
    // for even when the details were rejected.
    if (iState < 0) return 1;
    // A second start keeps the first session, including its window handle, and takes no second
    // reference.
    if (cState.m_pMonitorBuffer != nullptr) {
        TraceWrite(cTrace, "PrMonitoringStart : session already open\n");
        return 0;
    }
    cState.m_pMonitorBuffer = std::make_unique<MonitorBuffer>();
    cState.m_pMonitorBuffer->m_hMonWnd = hMonWnd;
    // The open session keeps the link library loaded until PrMonitoringEnd closes it: exactly
    // one reference per session, taken only once the session exists.
    cTwApi.AddRef();
    TraceWrite(cTrace, "PrMonitoringStart : Result : 0\n");
    return 0;
}

// Picks the status channel for the session's link name, opens it, and stores the number, mode and
// handle in MonitorBuffer for PrGetStatus. It answers 0 on success and 1 on any failure. A failure
// before a channel is chosen leaves 0 in *pdwChannel, while a failed open leaves the chosen number
// there.
int GetChannel(std::uint32_t* pdwChannel) {
    TraceScope cTrace("PrGetChannel()");
    if (pdwChannel != nullptr) *pdwChannel = 0;
    LibraryState& cState = GetLibraryState();
    const std::unique_lock lock = cState.Lock();
    if (cState.m_pMonitorBuffer == nullptr) {
        TraceWrite(cTrace, "PrGetChannel : error : NULL == pMonitorBuffer\n");
        return 1;
    }
    const CBaseInfo& cBaseInfo = cState.BaseInfo();
    if (cBaseInfo.IsEnablePrnInfo() < 0) {
        TraceWrite(cTrace, "PrGetChannel : error : printerinfo is disable\n");
        return 1;
    }
    const LinkName name = GetLinkName(cBaseInfo);
    CTwApiChannel cChannel(name.m_iNameKind, name.m_strName.c_str(), 0, 0);
    if (!cChannel.IsEnable()) {
        TraceWrite(cTrace, "PrGetChannel : error : twapi is disable\n");
        return 1;
    }
    if (!cChannel.HasName()) {
        TraceWrite(cTrace, "PrGetChannel : error : channel is disable\n");
        return 1;
    }
    const std::uint32_t dwStatusChannelNo = cChannel.ChooseStatusChannel(&CTwApiChannel::EnumStatusChannel);
    TraceWrite(cTrace, "PrGetChannel : dwStatusChannelNo = 0x%x\n", dwStatusChannelNo);
    // A channel number of 0 means no status channel was chosen.
    if (dwStatusChannelNo == 0) {
        TraceWrite(cTrace, "PrGetChannel : error : 0 == dwStatusChannelNo\n");
        return 1;
    }
    if (pdwChannel != nullptr) *pdwChannel = dwStatusChannelNo;
    const int hChannel = cChannel.OpenChannel();
    // A handle of 0 or less means the open failed; the buffer then keeps any earlier channel
    // unchanged.
    if (hChannel <= 0) {
        TraceWrite(cTrace, "PrGetChannel : error : 0 >= (int)dwStatusChannelHandle\n");
        return 1;
    }
    MonitorBuffer& cBuffer = *cState.m_pMonitorBuffer;
    // A channel opened by an earlier call of this session is closed, not left open behind it.
    if (cBuffer.m_hStatusChannel > 0) cChannel.TWCloseChannel(cBuffer.m_hStatusChannel);
    cBuffer.m_dwStatusChannel = dwStatusChannelNo;
    cBuffer.m_wChannelMode = static_cast<std::uint16_t>(cChannel.GetSelectedMode());
    cBuffer.m_hStatusChannel = hChannel;
    TraceWrite(cTrace, "dwChan = 0x%x, hChan = %d, Mode = 0x%04x\n", dwStatusChannelNo, hChannel,
               cBuffer.m_wChannelMode);
    return 0;
}

// Compares the model the printer reports over the link with the recorded ModelID, ignoring case.
// It answers 1 for a match and 2 for a mismatch. It answers 0 when there is no session, no usable
// printer information, no link library or no reported model.
int CheckModelID() {
    TraceScope cTrace("PrCheckModelID()");
    LibraryState& cState = GetLibraryState();
    const std::unique_lock lock = cState.Lock();
    if (cState.m_pMonitorBuffer == nullptr) {
        TraceWrite(cTrace, "PrCheckModelID : error : NULL == pMonitorBuffer\n");
        return 0;
    }
    const CBaseInfo& cBaseInfo = cState.BaseInfo();
    if (cBaseInfo.IsEnablePrnInfo() < 0) {
        TraceWrite(cTrace, "PrCheckModelID : error : 0 > pBaseInfo->IsEnablePrnInfo()\n");
        return 0;
    }
    CTwApi cTwApi;
    if (!cTwApi.IsEnable()) return 0;
    const LinkName name = GetLinkName(cBaseInfo);
    const std::optional<std::string> strModel =
        GetReportedModel(cTwApi.TWGetDeviceID(name.m_iNameKind, name.m_strName.c_str()));
    // A missing model answers 0, meaning the model could not be determined, and is not counted as
    // a mismatch.
    if (!strModel) return 0;
    const int iResult = platform::equals_nocase(*strModel, cBaseInfo.GetModelID()) ? 1 : 2;
    TraceWrite(cTrace, "Model = %s, ModelID = %s, Result = %d\n", strModel->c_str(), cBaseInfo.GetModelID().c_str(),
               iResult);
    return iResult;
}

// Closes the session's status channel, destroys the MonitorBuffer and gives back the library
// reference that PrMonitoringStart took. It answers 0 even when no session was open. It answers 1
// only when the link library is unavailable, and then the buffer is left in place.
int MonitoringEnd() {
    TraceScope cTrace("PrMonitoringEnd()");
    LibraryState& cState = GetLibraryState();
    const std::unique_lock lock = cState.Lock();
    CTwApi cTwApi;
    if (!cTwApi.IsEnable()) return 1;
    // Only a session gives back the reference it took: the library is unloaded when the
    // accessor here is its last user, and never under another one.
    if (cState.m_pMonitorBuffer != nullptr) {
        // The channel is closed before the buffer is reset, because the handle is stored only in
        // the buffer.
        if (cState.m_pMonitorBuffer->m_hStatusChannel > 0) cTwApi.TWCloseChannel(cState.m_pMonitorBuffer->m_hStatusChannel);
        // After this, PrGetChannel and PrGetStatus answer 1 and PrCheckModelID answers 0, because
        // they find no session.
        cState.m_pMonitorBuffer.reset();
        cTwApi.Release();
    }
    TraceWrite(cTrace, "PrMonitoringEnd : Result : 0\n");
    return 0;
}

}  // namespace

}  // namespace vqr

int PrReleaseRegistry(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                                 const char16_t* pszModelId) {
    return vqr::GuardExport(1, [&] {
        return vqr::ReleaseRegistry(vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                                    vqr::ArgText(pszModelId));
    });
}

int PrMonitoringStart(std::uint32_t hMonWnd, const char16_t* pszPrinter, const char16_t* pszDriver,
                                 const char16_t* pszPort, const char16_t* pszModelId, const char16_t* pszDataFile,
                                 const char16_t* pszResource, const void* pJobBlock) {
    return vqr::GuardExport(1, [&] {
        return vqr::MonitoringStart(hMonWnd, vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                                    vqr::ArgText(pszModelId), vqr::ArgText(pszDataFile), vqr::ArgText(pszResource),
                                    pJobBlock);
    });
}

// pdwChannel may be null, in which case GetChannel simply does not write it.
int PrGetChannel(std::uint32_t* pdwChannel) {
    return vqr::GuardExport(1, [&] { return vqr::GetChannel(pdwChannel); });
}

int PrCheckModelID() {
    return vqr::GuardExport(0, [] { return vqr::CheckModelID(); });
}

int PrMonitoringEnd() {
    return vqr::GuardExport(1, [] { return vqr::MonitoringEnd(); });
}
