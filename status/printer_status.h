#pragma once
// CPrinterStatus: the immutable result of one classification, with the accessors the status
// window, the exports, the cartridge check and the ink ordering read it through.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "status/status_buff.h"
#include "status/status_session.h"
#include "status/status_tables.h"

namespace vqr {

// Kinds of trouble-shooting help.
inline constexpr std::uint32_t TROUBLESHOOT_TYPE_NONE = 0;
inline constexpr std::uint32_t TROUBLESHOOT_TYPE_URL = 1;
inline constexpr std::uint32_t TROUBLESHOOT_TYPE_RESOURCE = 2;
inline constexpr std::uint32_t TROUBLESHOOT_TYPE_UTILITY = 3;
inline constexpr std::uint32_t TROUBLESHOOT_TYPE_WINDOW = 4;
inline constexpr std::uint32_t TROUBLESHOOT_TYPE_SETUP = 5;
inline constexpr std::uint32_t TROUBLESHOOT_TYPE_PAPERJAM = 6;

// Data resources of the trouble-shooting viewer: 11010 + the status row's TSS group.
inline constexpr int IDR_TROUBLESHOOT_BASE = 11010;

struct TroubleShootInfo {
    std::uint32_t dwType = TROUBLESHOOT_TYPE_NONE;
    std::string strText;  // the address, for TROUBLESHOOT_TYPE_URL
    // The data resource (TROUBLESHOOT_TYPE_RESOURCE): its id and bytes, valid while the session's
    // resource module lives (the status object holds it).
    int iResourceId = 0;
    std::string_view svResource;
    std::int16_t wMode = 0;
};

// What CreateStatusObject hands to the constructor.
struct StatusClassInfo {
    const StatusBuff* pStatusBuff = nullptr;  // the decoded record, or none
    StatusInfoRow StatusInfo{};
    const PictureRow* pPictureInfo = nullptr;  // none when no picture row has the number
    TroubleShootInfo TsInfo;
    std::uint32_t dwPrintServer = 0;
    std::shared_ptr<const StatusSession> pSession;
};

// The six ink positions of the status message and the ink views: the ink code each position must
// hold, the resource string with its cartridge name, and its colour index.
struct InkPositionRow {
    std::uint16_t wInkCode;
    int iNameId;
    int iColorIndex;
};
inline constexpr int INK_POSITIONS = 6;
extern const InkPositionRow g_InkPositionTable[INK_POSITIONS];

// The cartridge name of position k when the record's ink k holds that position's ink code; else
// empty. At most 127 characters of the resource string.
std::string GetCartridgeName(const platform::res::ResourceModule* pResource, const StatusBuff& buff, int k);

// The order page's ink status text for six values (252 and above become "NA"): the resource
// module's format, behind its header with the model's order-page name (the data file's "IOURLMDL")
// and the user's country when the module has one. Empty without a format.
std::string FormatInkStatusURL(const platform::res::ResourceModule* pResource, std::string_view strDataFile,
                               std::string_view strModelID, const std::array<std::uint8_t, INK_POSITIONS>& abyValues);

class CPrinterStatus {
public:
    explicit CPrinterStatus(const StatusClassInfo& info);
    virtual ~CPrinterStatus() = default;
    CPrinterStatus(const CPrinterStatus&) = delete;
    CPrinterStatus& operator=(const CPrinterStatus&) = delete;

    // 1 and a copy of the record, or 0 when there is none.
    int GetStatusBuff(StatusBuff* pBuff) const;
    // 0 without a record, 2 while printing (status 0x03), else 1.
    int GetPrintState() const;
    // 1 and the reply's job identifier when there is a record and pdwJobID is given, else 0.
    int GetStatusJobID(std::uint32_t* pdwJobID) const;
    // 1 when the spooler holds the job with a data type containing "EMF" (in capitals). The printer
    // is opened by name, or by port name when the name is empty.
    static int IsEMFSpool(std::uint32_t dwJobID, std::string_view strPrinterName, std::string_view strPortName);

    void GetStatusText(std::string& strText) const;
    // The message; ink messages list the affected inks' cartridge names.
    void GetStatusMessage(std::string& strMessage) const;
    // The kind of help; copies the whole info when pInfo is given.
    std::uint32_t GetTroubleShootInfo(TroubleShootInfo* pInfo) const;
    void GetPictureInfo(PictureRow& row) const { row = m_PictureInfo; }
    // The ink status address: empty when the resource module has no address string.
    void GetInkStatusURL(std::string& strURL) const;

    const StatusInfoRow& GetStatusInfo() const { return m_StatusInfo; }
    int GetStatusNo() const { return m_StatusInfo.iStatusNo; }
    int GetSimpleStatusNo() const { return m_StatusInfo.iSimpleStatusNo; }
    int GetNotifyItem() const { return m_StatusInfo.iNotifyItem; }
    int GetSound() const { return m_StatusInfo.iSound; }
    int GetMainButton() const { return m_StatusInfo.iMainButton; }
    int GetSubButton() const { return m_StatusInfo.iSubButton; }
    std::uint32_t GetPrintServer() const { return m_dwPrintServer; }

private:
    const platform::res::ResourceModule* Resource() const;

    std::uint32_t m_bHasRecord;
    StatusBuff m_StatusBuff;
    StatusInfoRow m_StatusInfo;
    PictureRow m_PictureInfo;
    TroubleShootInfo m_TsInfo;
    std::uint32_t m_dwPrintServer;
    std::shared_ptr<const StatusSession> m_pSession;
};

}  // namespace vqr
