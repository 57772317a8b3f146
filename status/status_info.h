#pragma once
// CStatusInfo: decodes a status reply into a StatusBuff and classifies it into a CPrinterStatus
// (status number, texts, picture, sound, buttons and trouble-shooting help).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/trace/trace_log.h"
#include "status/printer_status.h"
#include "status/status_buff.h"
#include "status/status_session.h"
#include "status/status_tables.h"

namespace vqr {

class CStatusInfo {
public:
    explicit CStatusInfo(std::shared_ptr<const StatusSession> pSession);

    // Decodes and classifies one reply read on dwChannel (pReply may be null), or classifies the
    // forced status number when it is not 0. bNetwork: the status channel's mode has the network
    // bit. dwPrintServer: 1 when the printer is reached on channel 0x00000004 through a print
    // server of type 1. Null when a reply does not decode or no status row fits.
    std::unique_ptr<CPrinterStatus> CreateStatusObject(std::uint32_t dwChannel, const std::uint8_t* pReply,
                                                       std::size_t nSize, int iForcedStatusNo, bool bNetwork,
                                                       std::uint32_t dwPrintServer) const;

    // ---- decoding (nonzero / true on success; a failed decode leaves the record partly filled) ----

    // Sets every field to its initial value.
    static void InitStatusBuff(StatusBuff& buff);
    // Initialises the record and decodes the binary ("@BDC ST2\r\n") or text ("@BDC ST\r\n") form.
    static int ConvertStatusInfo(StatusBuff& buff, const std::uint8_t* pReply, std::size_t nSize);
    static int ConvertBinaryStatus(StatusBuff& buff, const std::uint8_t* pReply, std::size_t nSize);
    static int ConvertAsciiStatus(StatusBuff& buff, const std::uint8_t* pReply, std::size_t nSize);
    // The status number of the short tagged form ("hbm" + tag/length/data records).
    static bool ReadShortStatus(const std::uint8_t* pReply, std::size_t nSize, std::uint8_t& byStatusNo);

    // ---- classification ----

    // REPLY_TYPE_* of the channel.
    static int GetReplyType(std::uint32_t dwChannel);
    // The first status code table row the record matches, or -1.
    int FindStatusCodeRow(const StatusBuff& buff) const;
    // That row's status number (0 when no row matches).
    std::int16_t GetStatusNo(const StatusBuff& buff) const;
    // The warning that decides: the first with high nibble 2, else 4, else 3, else 1, else the
    // first of all. Only meaningful when the record has warnings.
    static std::uint8_t SelectWarning(const StatusBuff& buff);
    // Nibble i: bit 0 ink i empty, bit 1 end state, bit 2 not available, bit 3 cartridge state;
    // for the inks the reply reports, up to the model's count and at most eight.
    static std::uint32_t GetInkBits(const StatusBuff& buff, int nInkColorNum);
    // Warning 0x10 + i sets bit 0 of nibble i, 0x30 + i bit 1 (i = 0..7).
    static std::uint32_t GetWarnBits(const StatusBuff& buff);
    // Row of the status info table, or -1.
    static int SearchStatusInfo(int iReplyType, int iStatusNo);
    // The picture row with that number, or null.
    static const PictureRow* SearchPictureInfo(int iPictureNo);
    // 1 when the spooler has the printer offline (work-offline attribute), else 0.
    static int CheckPrinterOffline(std::string_view strPrinterName);
    // Chooses the trouble-shooting help for the status row.
    void SetTroubleDialogInfo(TroubleShootInfo& info, const StatusInfoRow& row) const;

private:
    // Drops the offline-cancel sub-button when the printer has no spooled job.
    void CheckOfflineCancel(const TraceScope& scope, StatusInfoRow& row) const;
    // The utility module route of SetTroubleDialogInfo; true when it chose a kind.
    bool SetUtilityInfo(const TraceScope& scope, TroubleShootInfo& info, const StatusInfoRow& row) const;

    std::shared_ptr<const StatusSession> m_pSession;
};

}  // namespace vqr
