// PrGetStatus: reads one status reply on the session's channel, classifies it, hands the reply on
// through the registry and answers the status numbers and the pop-up and sound decision.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/trace/trace_log.h"
#include "link/tw_api.h"
#include "monitor_api/vqrmon.h"
#include "foundation/guards/export_guard.h"
#include "session/library_state.h"
#include "session/status_handoff.h"
#include "status/status_info.h"

namespace vqr {

namespace {

// The simple status number of a job printing normally.
constexpr int SIMPLE_STATUS_PRINTING = 13;

// Holds the caller's five output pointers; PrGetStatus has already checked that none is null
// before any member writes through them.
struct StatusOutputs {
    int* pbPopup;
    int* pbSoundPlay;
    int* pbPrinting;
    int* pnRealStatusNo;
    int* pnSimpleStatusNo;

    // Zeroes every output, so a path that returns after Clear leaves 0 in whatever it does not set
    // itself.
    void Clear() const {
        for (int* p : {pbPopup, pbSoundPlay, pbPrinting, pnRealStatusNo, pnSimpleStatusNo}) *p = 0;
    }
};

// What a status read came to: a reply to classify, a final result, or the substitute status.
enum class ReadOutcome { REPLY, RESULT, SUBSTITUTE };

// Reads in two calls: the first TWGetStatus, with no buffer, asks for the size, and the second
// fills a buffer of that size. A 0 return or TW_ERR_STATUS_BUSY ends in RESULT (0 or -1), any
// other failure asks for the substitute, and a filled buffer gives REPLY.
ReadOutcome ReadReply(const TraceScope& cTrace, CTwApi& cTwApi, int hChannel, std::vector<std::uint8_t>& aReply,
                      int& iResult) {
    const auto final = [&](int iRet) {
        if (iRet == 0) iResult = 0;
        else if (iRet == TW_ERR_STATUS_BUSY) iResult = -1;
        else return ReadOutcome::SUBSTITUTE;
        return ReadOutcome::RESULT;
    };
    int iSize = 0;
    int iRet = cTwApi.TWGetStatus(hChannel, nullptr, &iSize);
    TraceWrite(cTrace, "PrGetStatus : TWGetStatus(1st) : %d\n", iRet);
    // On the first call, 0 means there is no reply and any negative code other than
    // TW_ERR_MORE_DATA is final; a positive return goes on.
    if (iRet == 0 || (iRet < 0 && iRet != TW_ERR_MORE_DATA)) return final(iRet);
    // With TW_ERR_MORE_DATA the size comes back in iSize; otherwise the positive return is itself
    // the size, so a return of 64 allocates 64 bytes.
    const int iNeeded = iRet == TW_ERR_MORE_DATA ? iSize : iRet;
    // A size of zero or less, for example TW_ERR_MORE_DATA with iSize still 0, cannot be read and
    // falls back to the substitute.
    if (iNeeded <= 0) return ReadOutcome::SUBSTITUTE;
    aReply.assign(static_cast<std::size_t>(iNeeded), 0);
    iSize = iNeeded;
    iRet = cTwApi.TWGetStatus(hChannel, aReply.data(), &iSize);
    TraceWrite(cTrace, "PrGetStatus : TWGetStatus(2nd) : %d\n", iRet);
    // On the second call, 0 or a negative code is treated exactly as on the first call.
    if (iRet <= 0) return final(iRet);
    // The reply is what the library says it wrote, never more than the buffer holds.
    if (iSize >= 0 && static_cast<std::size_t>(iSize) < aReply.size()) aReply.resize(static_cast<std::size_t>(iSize));
    return ReadOutcome::REPLY;
}

// Stands in for a reply that cannot be read. It picks a status number from whether a channel is
// open, whether the printer is offline and whether the host asked for errors to be reported, and
// it records a matching communication status. It then builds a status object from the number
// alone. It answers 1 with the simple number and the notify outputs written, or -1 when no object
// can be made.
int SubstituteStatus(const TraceScope& cTrace, LibraryState& cState, const CStatusInfo& cStatusInfo,
                     int iEnableGetStatusErr, const StatusOutputs& out) {
    const CBaseInfo& cBaseInfo = cState.BaseInfo();
    const std::string& strPrinter = cBaseInfo.GetPrinterName();
    const std::string& strPort = cBaseInfo.GetPortName();
    const MonitorBuffer& cBuffer = *cState.m_pMonitorBuffer;
    int iStatusNo = 0;
    // With an open channel the stored communication status is always rewritten, with one of three
    // values.
    if (cBuffer.m_dwStatusChannel != 0 && cBuffer.m_hStatusChannel != 0) {
        if (CStatusInfo::CheckPrinterOffline(strPrinter)) {
            iStatusNo = STATUS_NO_OFFLINE;
            SetComStatus(strPrinter, strPort, COMSTATUS_OFFLINE);
        } else if (iEnableGetStatusErr > 0) {
            iStatusNo = STATUS_NO_COMM_ERROR_REPORTED;
            SetComStatus(strPrinter, strPort, COMSTATUS_COMM_ERROR);
        } else {
            iStatusNo = STATUS_NO_COMM_ERROR;
            SetComStatus(strPrinter, strPort, COMSTATUS_NOT_REPORTED);
        }
    } else if (GetComStatus(strPrinter, strPort) == COMSTATUS_FOREIGN) {
        iStatusNo = STATUS_NO_STORED;
    } else if (CStatusInfo::CheckPrinterOffline(strPrinter)) {
        iStatusNo = STATUS_NO_OFFLINE;
        SetComStatus(strPrinter, strPort, COMSTATUS_OFFLINE);
    } else {
        // Without a channel and with the printer not offline, the stored status is left untouched.
        iStatusNo = iEnableGetStatusErr > 0 ? STATUS_NO_COMM_ERROR_REPORTED : STATUS_NO_COMM_ERROR;
    }
    TraceWrite(cTrace, "PrGetStatus : error : %d\n", iStatusNo);
    const std::unique_ptr<CPrinterStatus> pStatus =
        cStatusInfo.CreateStatusObject(cBuffer.m_dwStatusChannel, nullptr, 0, iStatusNo, false, 0);
    if (pStatus == nullptr) {
        TraceWrite(cTrace, "PrGetStatus() : Error : status object == NULL\n");
        return -1;
    }
    *out.pnSimpleStatusNo = pStatus->GetSimpleStatusNo();
    // This replaces the empty report that GetStatus set before reading.
    cState.m_LastStatusReport = MakeStatusReport(*pStatus, *GetStatusSession(cBaseInfo));
    // The substitute's simple status number stands for its notify item.
    GetNotifySetting(strPrinter, strPort, *out.pnSimpleStatusNo, out.pbSoundPlay, out.pbPopup);
    TraceWrite(cTrace, "PrGetStatus() : Error\n");
    return 1;
}

// Holds the library lock for the whole call. The three checks before Clear answer 1 and leave the
// outputs as the caller passed them. After Clear, each path either returns ReadReply's final
// result, falls back to the substitute, or fills the outputs from the reply.
int GetStatus(int iEnableGetStatusErr, const StatusOutputs& out) {
    TraceScope cTrace("PrGetStatus()");
    TraceWrite(cTrace, "iEnableGetStatusErr = %d\n", iEnableGetStatusErr);
    LibraryState& cState = GetLibraryState();
    const std::unique_lock lock = cState.Lock();
    // No MonitorBuffer means no session is open, either because PrMonitoringStart has not created
    // one or because PrMonitoringEnd has removed it.
    if (cState.m_pMonitorBuffer == nullptr) {
        TraceWrite(cTrace, "PrGetStatus : error : NULL == pMonitorBuffer\n");
        return 1;
    }
    const CBaseInfo& cBaseInfo = cState.BaseInfo();
    if (cBaseInfo.IsEnablePrnInfo() < 0) {
        TraceWrite(cTrace, "PrGetStatus : error : 0 > pBaseInfo->IsEnablePrnInfo()\n");
        return 1;
    }
    CTwApi cTwApi;
    if (!cTwApi.IsEnable()) {
        TraceWrite(cTrace, "PrGetStatus : error : twapi is disable\n");
        return 1;
    }
    const std::shared_ptr<const StatusSession> pSession = GetStatusSession(cBaseInfo);
    const CStatusInfo cStatusInfo(pSession);
    out.Clear();
    // The report is emptied before the read, so a RESULT outcome leaves an empty report rather
    // than a stale one.
    cState.m_LastStatusReport = StatusReport{};
    const MonitorBuffer& cBuffer = *cState.m_pMonitorBuffer;
    // Until PrGetChannel has stored a channel nothing is read, and the substitute answers.
    if (cBuffer.m_dwStatusChannel == 0 || cBuffer.m_hStatusChannel == 0)
        return SubstituteStatus(cTrace, cState, cStatusInfo, iEnableGetStatusErr, out);

    std::vector<std::uint8_t> aReply;
    int iResult = 0;
    switch (ReadReply(cTrace, cTwApi, cBuffer.m_hStatusChannel, aReply, iResult)) {
        case ReadOutcome::RESULT:
            return iResult;
        case ReadOutcome::SUBSTITUTE:
            return SubstituteStatus(cTrace, cState, cStatusInfo, iEnableGetStatusErr, out);
        case ReadOutcome::REPLY:
            break;
    }
    const std::unique_ptr<CPrinterStatus> pStatus =
        cStatusInfo.CreateStatusObject(cBuffer.m_dwStatusChannel, aReply.data(), aReply.size(), 0, false, 0);
    if (pStatus == nullptr) {
        TraceWrite(cTrace, "ERROR!! : NULL == pStatus\n");
        return SubstituteStatus(cTrace, cState, cStatusInfo, iEnableGetStatusErr, out);
    }
    // A reply that decodes to a communication error is handled as if there were no reply.
    if (pStatus->GetStatusNo() == STATUS_NO_COMM_ERROR || pStatus->GetStatusNo() == STATUS_NO_COMM_ERROR_REPORTED) {
        TraceWrite(cTrace, "PrGetStatus : ERROR!! : CStatusInfo::COMMUNICATION_ERROR\n");
        return SubstituteStatus(cTrace, cState, cStatusInfo, iEnableGetStatusErr, out);
    }
    const std::string& strPrinter = cBaseInfo.GetPrinterName();
    const std::string& strPort = cBaseInfo.GetPortName();
    // A failed hand-off is only traced; the outputs are still filled from the reply.
    const int iStored = HandOffReply(strPrinter, strPort, aReply, cBuffer.m_dwStatusChannel);
    if (iStored != STATUS_STORED) TraceWrite(cTrace, "PrGetStatus : error : SetStatusToRegistry : %d\n", iStored);
    *out.pnRealStatusNo = pStatus->GetStatusNo();
    *out.pnSimpleStatusNo = pStatus->GetSimpleStatusNo();
    *out.pbPrinting = pStatus->GetPrintState();
    cState.m_LastStatusReport = MakeStatusReport(*pStatus, *pSession);
    TraceWrite(cTrace, "RealStatusNo = %d, SimpleStatusNo = %d, Printing = %d\n", *out.pnRealStatusNo,
               *out.pnSimpleStatusNo, *out.pbPrinting);

    // The same printing status again pops up nothing.
    if (*out.pbPrinting == 1 && *out.pnSimpleStatusNo == SIMPLE_STATUS_PRINTING &&
        *out.pnRealStatusNo == cState.m_iLastRealStatusNo) {
        *out.pbPopup = 0;
        *out.pbSoundPlay = 0;
        // m_iLastRealStatusNo is left unchanged, so a repeated printing status stays quiet on
        // every later call.
        return 1;
    }
    // Take two calls that both report printing with real number 7: the first gets here, stores 7
    // and reads the notify settings, and the second returns above with no pop-up and no sound.
    cState.m_iLastRealStatusNo = *out.pnRealStatusNo;
    // Pop-up and sound follow the notify settings of this status's notify item, not of its simple
    // number as in the substitute.
    GetNotifySetting(strPrinter, strPort, pStatus->GetNotifyItem(), out.pbSoundPlay, out.pbPopup);
    TraceWrite(cTrace, "PrGetStatus() : Success\n");
    return 1;
}

}  // namespace

}  // namespace vqr

// The pointer check runs before GuardExport, so a null output answers -1 without taking the lock
// or opening a trace scope.
int PrGetStatus(int iEnableGetStatusErr, int* pbPopup, int* pbSoundPlay, int* bPrinting,
                           int* pnRealStatusNo, int* pnSimpleStatusNo) {
    // Every output is written, so a host must hand in all five.
    if (pbPopup == nullptr || pbSoundPlay == nullptr || bPrinting == nullptr || pnRealStatusNo == nullptr ||
        pnSimpleStatusNo == nullptr)
        return -1;
    return vqr::GuardExport(-1, [&] {
        return vqr::GetStatus(iEnableGetStatusErr,
                              {pbPopup, pbSoundPlay, bPrinting, pnRealStatusNo, pnSimpleStatusNo});
    });
}
