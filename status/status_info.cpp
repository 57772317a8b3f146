// Classification of a decoded reply, or of a forced status number, into a CPrinterStatus.
#include "status/status_info.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "foundation/trace/trace_log.h"
#include "platform/spooler/spooler.h"

namespace vqr {

namespace spool = platform::spool;

// A null session is replaced by a default one, so every later m_pSession-> is non-null; the
// default has an empty data file, which means no trouble-shooting help is chosen.
CStatusInfo::CStatusInfo(std::shared_ptr<const StatusSession> pSession) : m_pSession(std::move(pSession)) {
    if (!m_pSession) m_pSession = std::make_shared<const StatusSession>();
}

int CStatusInfo::GetReplyType(std::uint32_t dwChannel) {
    const ChannelRow* p = g_ChannelTable;
    while (p->dwChannel != 0 && p->dwChannel != dwChannel) ++p;
    return p->iReplyType;
}

std::uint8_t CStatusInfo::SelectWarning(const StatusBuff& buff) {
    // The outer loop is the preference, so order in the reply matters only within a nibble.
    // Example: warnings {0x31, 0x12}: no 2x or 4x warning, so 0x31 wins over 0x12.
    static constexpr std::uint8_t PREFERRED_NIBBLES[] = {2, 4, 3, 1};
    for (const std::uint8_t byNibble : PREFERRED_NIBBLES)
        for (int i = 0; i < buff.byWarnCount; ++i)
            if (buff.byWarn[i] >> 4 == byNibble) return buff.byWarn[i];
    return buff.byWarn[0];
}

std::uint32_t CStatusInfo::GetInkBits(const StatusBuff& buff, int nInkColorNum) {
    // Every ink of the model counts, reported or not: a printer that says ink end (error 0x05)
    // without levels for all its inks still classifies as ink end, its unreported inks empty.
    const int nInks = std::clamp(nInkColorNum, 0, 8);
    std::uint32_t dwBits = 0;
    for (int i = 0; i < nInks; ++i) {
        std::uint32_t dwNibble = 0;
        // Each ink sets at most one bit of its nibble, and any other remaining value sets none.
        // Example: 4 inks {0, other, INK_REMAIN_END, 0} give nibbles 1, 0, 2, 1, so 0x1201.
        switch (buff.Ink[i]) {
            case 0: dwNibble = 0x1; break;
            case INK_REMAIN_END: dwNibble = 0x2; break;
            case INK_REMAIN_NOT_AVAILABLE: dwNibble = 0x4; break;
            case INK_REMAIN_CARTRIDGE: dwNibble = 0x8; break;
            default: break;
        }
        dwBits |= dwNibble << (4 * i);
    }
    return dwBits;
}

std::uint32_t CStatusInfo::GetWarnBits(const StatusBuff& buff) {
    std::uint32_t dwBits = 0;
    for (int i = 0; i < buff.byWarnCount; ++i) {
        const std::uint8_t byWarn = buff.byWarn[i];
        // Example: warnings {0x12, 0x32} both land in nibble 2, giving 0x300. Warnings outside
        // 0x10..0x17 and 0x30..0x37 add nothing.
        if (byWarn >= 0x10 && byWarn <= 0x17) dwBits |= 0x1u << (4 * (byWarn - 0x10));
        if (byWarn >= 0x30 && byWarn <= 0x37) dwBits |= 0x2u << (4 * (byWarn - 0x30));
    }
    return dwBits;
}

namespace {

// Per status byte, the first row of the status code table that can match it: the search runs
// on every poll, and most rows name a status of their own.
struct StatusCodeStarts {
    std::array<std::int16_t, 256> aStart{};
    StatusCodeStarts() {
        for (int iStatus = 0; iStatus < 256; ++iStatus) {
            int i = 0;
            // A row whose status is ANY can match any byte, so the scan stops there too, and no
            // row that could match is skipped. Example: byte 0x08 starts at row 14; byte 0x02
            // starts at row 16, so the warning rows are still tried before its own row.
            while (i < g_nStatusCodeRows && g_StatusCodeTable[i].iStatusCode != STATUS_CODE_ANY &&
                   g_StatusCodeTable[i].iStatusCode != iStatus)
                ++i;
            aStart[static_cast<std::size_t>(iStatus)] = static_cast<std::int16_t>(i);
        }
    }
};
int FirstStatusCodeRow(std::uint8_t byStatus) {
    // Built once, on the first call; later calls only index the array.
    static const StatusCodeStarts starts;
    return starts.aStart[byStatus];
}

}  // namespace

int CStatusInfo::FindStatusCodeRow(const StatusBuff& buff) const {
    // The warning is selected only when there is one, because SelectWarning falls back to
    // byWarn[0] even for an empty list.
    const bool bWarnings = buff.byWarnCount > 0;
    const int iWarning = bWarnings ? SelectWarning(buff) : STATUS_WARN_NONE;
    bool bInkBits = false;
    std::uint32_t dwInkBits = 0;
    for (int i = FirstStatusCodeRow(buff.byStatus); i < g_nStatusCodeRows; ++i) {
        const StatusCodeRow& row = g_StatusCodeTable[i];
        if (row.iStatusCode != STATUS_CODE_ANY && row.iStatusCode != buff.byStatus) continue;
        if (row.iErrorCode != STATUS_CODE_ANY && row.iErrorCode != buff.byError) continue;
        // A NONE row rejects any reply with warnings. An ANY row accepts every reply. A specific
        // row needs warnings and the selected one equal to it.
        if (row.iWarning == STATUS_WARN_NONE ? bWarnings
                                             : row.iWarning != STATUS_CODE_ANY && (!bWarnings || row.iWarning != iWarning))
            continue;
        // Ink bits are computed at most once, and only when a row with an ink mask is reached.
        // Example: error 0x05, 4 inks all 0 gives 0x1111: the masks 0x44444444 and 0x22222222
        // miss, and 0x11111111 hits, giving status number 2.
        if (row.dwInkMask != 0) {
            if (!bInkBits) {
                dwInkBits = GetInkBits(buff, m_pSession->iInkColorNum);
                bInkBits = true;
            }
            if ((row.dwInkMask & dwInkBits) == 0) continue;
        }
        return i;
    }
    // The table's final row has no conditions, so -1 needs a table without such a row.
    return -1;
}

std::int16_t CStatusInfo::GetStatusNo(const StatusBuff& buff) const {
    TraceScope scope("CStatusInfo::GetStatusNo");
    const int iRow = FindStatusCodeRow(buff);
    TraceWrite(scope, "StatusCode Table index : %d\n", iRow);
    // 0 has no status info row, so the caller falls back to the default row.
    return static_cast<std::int16_t>(iRow < 0 ? 0 : g_StatusCodeTable[iRow].iStatusNo);
}

int CStatusInfo::SearchStatusInfo(int iReplyType, int iStatusNo) {
    TraceScope scope("CStatusInfo::SearchStatusInfo");
    for (int i = 0; i < g_nStatusInfoRows; ++i) {
        const StatusInfoRow& row = g_StatusInfoTable[i];
        if (row.iReplyType == iReplyType && row.iStatusNo == iStatusNo) {
            TraceWrite(scope, "StatusInfo Table index : %d\n", i);
            return i;
        }
        // The end check comes after the match test, so a search for (REPLY_TYPE_NONE,
        // STATUS_NO_DEFAULT) returns the end row itself.
        if (row.iReplyType == REPLY_TYPE_NONE && row.iStatusNo == STATUS_NO_DEFAULT) break;
    }
    return -1;
}

const PictureRow* CStatusInfo::SearchPictureInfo(int iPictureNo) {
    // Stops at picture number 0, so 0 or an unlisted number yields null.
    for (const PictureRow* p = g_PictureTable; p->iPictureNo != 0; ++p)
        if (p->iPictureNo == iPictureNo) return p;
    return nullptr;
}

int CStatusInfo::CheckPrinterOffline(std::string_view strPrinterName) {
    TraceScope scope("CStatusInfo::CheckPrinterOffline");
    const std::shared_ptr<spool::Spooler> pSpooler = spool::spooler();
    spool::PrinterHandle hPrinter;
    if (!pSpooler || pSpooler->open_printer(strPrinterName, hPrinter) != spool::ERROR_SUCCESS) return 0;
    std::uint32_t dwNeeded = 0;
    spool::PrinterInfo info;
    // The first call, with size 0, must answer "insufficient buffer" and give the size. Any other
    // answer, success included, reads as not offline.
    if (hPrinter.get_printer(info, &dwNeeded, 0) != spool::ERROR_INSUFFICIENT_BUFFER ||
        hPrinter.get_printer(info, &dwNeeded, dwNeeded) != spool::ERROR_SUCCESS)
        return 0;
    TraceWrite(scope, "Printer Attributes : %08X\n", info.attributes);
    TraceWrite(scope, "Printer Status : %08X\n", info.status);
    // Only the work-offline attribute decides; the status word is traced but not used.
    if ((info.attributes & spool::PRINTER_ATTRIBUTE_WORK_OFFLINE) == 0) return 0;
    TraceWrite(scope, "Printer is Offline !!\n");
    return 1;
}

void CStatusInfo::CheckOfflineCancel(const TraceScope& scope, StatusInfoRow& row) const {
    TraceWrite(scope, "Status is Offline\n");
    const std::shared_ptr<spool::Spooler> pSpooler = spool::spooler();
    spool::PrinterHandle hPrinter;
    if (!pSpooler || pSpooler->open_printer(m_pSession->strPrinterName, hPrinter) != spool::ERROR_SUCCESS) return;
    std::vector<spool::JobInfo> jobs;
    std::uint32_t dwNeeded = 0;
    const long lResult = hPrinter.enum_jobs(0, 2, 1, jobs, &dwNeeded, 1);
    // The sub-button is cleared only when the call succeeds, or reports a short buffer, and needs
    // no bytes. An open or enumeration failure keeps the button.
    if ((lResult == spool::ERROR_SUCCESS || lResult == spool::ERROR_INSUFFICIENT_BUFFER) && dwNeeded == 0) {
        TraceWrite(scope, "Job Not found\n");
        row.iSubButton = 0;
    }
}

std::unique_ptr<CPrinterStatus> CStatusInfo::CreateStatusObject(std::uint32_t dwChannel, const std::uint8_t* pReply,
                                                                std::size_t nSize, int iForcedStatusNo, bool bNetwork,
                                                                std::uint32_t dwPrintServer) const {
    TraceScope scope("CStatusInfo::CreateStatusObject");
    TraceWrite(scope, "Channel : %08x\n", dwChannel);
    const int iReplyType = GetReplyType(dwChannel);
    // Stays all zero for short replies, forced numbers and a null reply.
    StatusBuff buff{};
    bool bRecord = false;
    // -1 equals STATUS_NO_DEFAULT. With no reply decoded and no forced number, the first search
    // goes straight to the type's default row.
    int iStatusNo = -1;
    if (pReply != nullptr) {
        if (iReplyType == REPLY_TYPE_STATUS) {
            // A failed decode returns null before the forced number is applied, so forcing does
            // not rescue a bad reply.
            if (!ConvertStatusInfo(buff, pReply, nSize)) return nullptr;
            iStatusNo = GetStatusNo(buff);
            // Computed after classification, for the status object; classification works out its
            // own ink bits.
            buff.dwInkBits = GetInkBits(buff, m_pSession->iInkColorNum);
            buff.dwWarnBits = GetWarnBits(buff);
            bRecord = true;
        } else if (iReplyType == REPLY_TYPE_SHORT) {
            std::uint8_t byStatusNo = 0;
            if (!ReadShortStatus(pReply, nSize, byStatusNo)) return nullptr;
            iStatusNo = byStatusNo;
        }
    }
    if (iForcedStatusNo != 0) iStatusNo = iForcedStatusNo;
    TraceWrite(scope, "StatusNo : %d\n", iStatusNo);

    int iRow = SearchStatusInfo(iReplyType, iStatusNo);
    // Example: a status reply classified as 0 has no type-1 row with that number, so the type-1
    // default row is used.
    if (iRow < 0) iRow = SearchStatusInfo(iReplyType, STATUS_NO_DEFAULT);
    if (iRow < 0) return nullptr;

    StatusClassInfo info;
    info.StatusInfo = g_StatusInfoTable[iRow];
    StatusInfoRow& row = info.StatusInfo;
    // The offline-cancel row is handled only by the job check. Example for the other branch:
    // status 5 on the local channel with dwPrintServer 0 turns IDS_INK_CANCEL into IDS_STOP and
    // drops IDS_INK_RETURN; with dwPrintServer 1 only the sub-button goes. A close-only row stays
    // as it is.
    if (row.iSubButton == IDS_INK_OFFLINE_CANCEL) {
        CheckOfflineCancel(scope, row);
    } else if ((bNetwork || (dwChannel != 0 && dwChannel != STATUS_CHANNEL_PORT)) &&
               !(row.iMainButton == IDS_CLOSE && row.iSubButton == 0)) {
        TraceWrite(scope, "Button info changing\n");
        if (dwPrintServer == 0 || row.iMainButton == IDS_DISCHARGE_PAPER) row.iMainButton = IDS_STOP;
        row.iSubButton = 0;
    }

    // Points to this function's local record, so it is valid only until the function returns.
    info.pStatusBuff = bRecord ? &buff : nullptr;
    info.pPictureInfo = SearchPictureInfo(row.iPictureNo);
    info.dwPrintServer = dwPrintServer;
    info.pSession = m_pSession;
    // Without a data file TsInfo stays as constructed.
    if (!m_pSession->strDataFile.empty()) SetTroubleDialogInfo(info.TsInfo, row);

    auto pStatus = std::make_unique<CPrinterStatus>(info);
    TraceWrite(scope, "CreateStatusObject success\n");
    return pStatus;
}

}  // namespace vqr
