/*
 * Builds and serves one classified printer status: the constructor copies the decoded record,
 * status row, picture row, trouble-shooting info and session, and the getters read only those
 * copies. Texts come from the session's resource module, and GetStatusMessage adds the cartridge
 * names of inks picked by a per-message rule over 4-bit nibbles of the ink and warning bits.
 * FormatInkStatusURL builds the ink status address from resource formats filled by
 * FormatResourceText, and IsEMFSpool asks the spooler about a job without any object.
 */
#include "status/printer_status.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/format.h"
#include "platform/core/sysinfo.h"
#include "platform/profile/profile.h"
#include "platform/spooler/spooler.h"
#include "status/resource_text.h"
#include "foundation/config/reg_paths.h"

namespace vqr {

namespace spool = platform::spool;

// Each row maps an ink position to the ink code the record must hold there, the string with its
// cartridge name and its colour index; e.g. position 0 needs ink code 5 and takes its name from
// string 4150.
const InkPositionRow g_InkPositionTable[INK_POSITIONS] = {
    {5, 4150, 4}, {1, 4151, 0}, {6, 4152, 5}, {7, 4153, 6}, {4, 4154, 3}, {3, 4155, 2},
};

namespace {

constexpr int IDS_INKSTATUSURL = 31086;
constexpr int IDS_INKSTATUSURL_HEADER = 31087;
constexpr std::size_t CARTRIDGE_NAME_MAX = 127;
// Values at or above this (252) are shown as NA in the ink status address.
constexpr std::uint8_t INK_URL_NO_VALUE = 0xFC;

// Ink messages: which inks they name, decided per ink position from its nibble of the ink bits (I)
// and of the warning bits (W).
struct InkMessageRow {
    int iMessageId;
    std::uint32_t dwInkMask;    // any of these bits of I set
    std::uint32_t dwWarnMask;   // any of these bits of W set, and bit 3 of I clear
};
// Rows are searched by message id up to the all-zero row, which ends the table; messages not
// listed get no cartridge names.
constexpr InkMessageRow INK_MESSAGES[] = {
    {3024, 0x7, 0}, {3029, 0x7, 0}, {3032, 0x7, 0}, {3047, 0x7, 0},
    {3026, 0xE, 0}, {3103, 0x8, 0}, {3051, 0, 0x1}, {3052, 0, 0x2},
    {0, 0, 0},
};

// A row with an ink mask ignores the warning bits; e.g. for 3026 (mask 0xE) an ink nibble of 0x1
// is not affected but 0x2 is. Warning rows also need bit 3 of the ink nibble clear.
bool IsInkAffected(const InkMessageRow& msg, std::uint32_t dwInk, std::uint32_t dwWarn) {
    if (msg.dwInkMask != 0) return (dwInk & msg.dwInkMask) != 0;
    return (dwWarn & msg.dwWarnMask) != 0 && (dwInk & 0x8) == 0;
}

// The user's nation number: "Debug_Nation" when it holds text, else the regional "Nation".
int GetUserNation() {
    // Outside the NT family no nation is read and the result is 0.
    if (!platform::os_version().ntFamily) return 0;
    std::string strNation = RegistryKey(HKEY_CURRENT_USER, REG_VQR_DEBUG).readString("Debug_Nation");
    if (strNation.empty())
        strNation = RegistryKey(HKEY_CURRENT_USER, "Control Panel\\International\\Geo").readString("Nation");
    // atoi gives 0 for text that does not start with a number.
    return std::atoi(strNation.c_str());
}

}  // namespace

std::string GetCartridgeName(const platform::res::ResourceModule* pResource, const StatusBuff& buff, int k) {
    // A missing module or a position outside 0-5 gives an empty name.
    if (pResource == nullptr || k < 0 || k >= INK_POSITIONS) return {};
    const InkPositionRow& pos = g_InkPositionTable[k];
    // The name is given only when the record's ink k holds the code this position expects, so an
    // unexpected cartridge gets no name.
    if (buff.wInkId[k] != pos.wInkCode) return {};
    return TruncateUtf16(pResource->string(pos.iNameId), CARTRIDGE_NAME_MAX);
}

// Without a record the buffer stays value-initialised, and every accessor that needs the record
// answers 0.
CPrinterStatus::CPrinterStatus(const StatusClassInfo& info)
    : m_bHasRecord(info.pStatusBuff != nullptr),
      m_StatusBuff{},
      m_StatusInfo(info.StatusInfo),
      m_PictureInfo(info.pPictureInfo != nullptr ? *info.pPictureInfo : PictureRow{}),
      m_TsInfo(info.TsInfo),
      m_dwPrintServer(info.dwPrintServer),
      m_pSession(info.pSession) {
    TraceScope scope("CPrinterStatus::CPrinterStatus");
    TraceWrite(scope, "pStatusClassInfo->pStatusBuff = %#lx\n",
               static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(info.pStatusBuff)));
    if (info.pStatusBuff != nullptr) m_StatusBuff = *info.pStatusBuff;
}

const platform::res::ResourceModule* CPrinterStatus::Resource() const {
    // Without a session there is no module, and the resource lookups below get a null module.
    return m_pSession ? m_pSession->pResource.get() : nullptr;
}

int CPrinterStatus::GetStatusBuff(StatusBuff* pBuff) const {
    if (!m_bHasRecord || pBuff == nullptr) return 0;
    *pBuff = m_StatusBuff;
    return 1;
}

int CPrinterStatus::GetPrintState() const {
    if (!m_bHasRecord) return 0;
    return m_StatusBuff.byStatus == 0x03 ? 2 : 1;
}

int CPrinterStatus::GetStatusJobID(std::uint32_t* pdwJobID) const {
    TraceScope scope("CPrinterStatus::GetStatusJobID");
    if (!m_bHasRecord || pdwJobID == nullptr) return 0;
    *pdwJobID = m_StatusBuff.dwJobID;
    TraceWrite(scope, "Status Reply Job ID = 0x%x\n", m_StatusBuff.dwJobID);
    return 1;
}

int CPrinterStatus::IsEMFSpool(std::uint32_t dwJobID, std::string_view strPrinterName, std::string_view strPortName) {
    TraceScope scope("CPrinterStatus::IsEMFSpool");
    const std::string strPrinter(strPrinterName), strPort(strPortName);
    TraceWrite(scope, "JobID : %d, PrinterName : %s, PortName : %s\n", static_cast<int>(dwJobID), strPrinter.c_str(),
               strPort.c_str());
    const std::shared_ptr<spool::Spooler> pSpooler = spool::spooler();
    spool::PrinterHandle hPrinter;
    // Failing to reach the spooler or to open the printer answers 0, the same as a non-EMF job.
    if (!pSpooler || pSpooler->open_printer(strPrinter.empty() ? strPort : strPrinter, hPrinter) != spool::ERROR_SUCCESS)
        return 0;
    spool::JobInfo job;
    std::uint32_t dwNeeded = 0;
    // The first call, with no buffer, must report the size it needs; the second fetches the
    // level-1 job info with that size. Any other outcome of either call answers 0.
    if (hPrinter.get_job(dwJobID, 1, job, &dwNeeded, 0) != spool::ERROR_INSUFFICIENT_BUFFER ||
        hPrinter.get_job(dwJobID, 1, job, &dwNeeded, dwNeeded) != spool::ERROR_SUCCESS)
        return 0;
    TraceWrite(scope, "DataType : %s\n", job.dataType.c_str());
    const int bEMFSpool = job.dataType.find("EMF") != std::string::npos;
    TraceWrite(scope, "bEMFSpool : %d\n", bEMFSpool);
    return bEMFSpool;
}

void CPrinterStatus::GetStatusText(std::string& strText) const {
    strText = platform::res::module_string(Resource(), m_StatusInfo.iTextId);
}

void CPrinterStatus::GetStatusMessage(std::string& strMessage) const {
    TraceScope scope("CPrinterStatus::GetStatusMessage");
    const platform::res::ResourceModule* pResource = Resource();
    strMessage = platform::res::module_string(pResource, m_StatusInfo.iMessageId);
    const InkMessageRow* pMsg = INK_MESSAGES;
    while (pMsg->iMessageId != 0 && pMsg->iMessageId != m_StatusInfo.iMessageId) ++pMsg;
    if (pMsg->iMessageId == 0) return;
    std::string csSubMsg;
    for (int k = 0; k < INK_POSITIONS; ++k) {
        // Position k owns bits 4k to 4k+3; e.g. with dwInkBits 0x30, k=1 gives the nibble 0x3.
        const std::uint32_t dwInk = m_StatusBuff.dwInkBits >> (4 * k) & 0xF;
        const std::uint32_t dwWarn = m_StatusBuff.dwWarnBits >> (4 * k) & 0xF;
        if (!IsInkAffected(*pMsg, dwInk, dwWarn)) continue;
        const std::string strName = GetCartridgeName(pResource, m_StatusBuff, k);
        // Each named ink adds one line ending in CRLF; inks without a name are skipped.
        if (!strName.empty()) csSubMsg += strName + "\r\n";
    }
    TraceWrite(scope, "csSubMsg = %s\n", csSubMsg.c_str());
    // The whole list fills the message's first placeholder.
    strMessage = FormatResourceText(strMessage, {csSubMsg});
}

std::uint32_t CPrinterStatus::GetTroubleShootInfo(TroubleShootInfo* pInfo) const {
    if (pInfo != nullptr) *pInfo = m_TsInfo;
    // The type is answered whether or not pInfo is given.
    return m_TsInfo.dwType;
}

std::string FormatInkStatusURL(const platform::res::ResourceModule* pResource, std::string_view strDataFile,
                               std::string_view strModelID, const std::array<std::uint8_t, INK_POSITIONS>& abyValues) {
    TraceScope scope("CPrinterStatus::GetInkStatusURL");
    std::string strFormat = platform::res::module_string(pResource, IDS_INKSTATUSURL);
    if (strFormat.empty()) {
        TraceWrite(scope, "IDS_INKSTATUSURL not found\n");
        // Without the format string there is no address, even when a header exists.
        return {};
    }
    // The header is optional; its two placeholders get the model's IOURLMDL value (empty without a
    // data file) and the user's nation, and the result is placed before the format.
    if (const std::string strHeader = pResource->string(IDS_INKSTATUSURL_HEADER); !strHeader.empty()) {
        const std::string strModel =
            strDataFile.empty() ? std::string() : platform::profile::read_string(strDataFile, strModelID, "IOURLMDL");
        strFormat = FormatResourceText(strHeader, {strModel, std::to_string(GetUserNation())}) + strFormat;
        TraceWrite(scope, "InkStatusURL(header) = %s\n", strFormat.c_str());
    }
    // The format's first placeholder gets the fixed text 6 and the next six the ink values in
    // position order; e.g. {40, 252, 100, ...} gives 6, 40, NA, 100.
    std::vector<std::string> values{"6"};
    for (const std::uint8_t byValue : abyValues)
        values.push_back(byValue >= INK_URL_NO_VALUE ? "NA" : std::to_string(byValue));
    std::string strURL = FormatResourceText(strFormat, values);
    TraceWrite(scope, "InkStatusURL = %s\n", strURL.c_str());
    return strURL;
}

void CPrinterStatus::GetInkStatusURL(std::string& strURL) const {
    std::array<std::uint8_t, INK_POSITIONS> abyValues{};
    for (int i = 0; i < INK_POSITIONS; ++i)
        abyValues[static_cast<std::size_t>(i)] = i < m_StatusBuff.byInkCount ? m_StatusBuff.Ink[i] : 252;
    // Without a session the data file and model are empty, so a header gets an empty model name.
    strURL = FormatInkStatusURL(Resource(), m_pSession ? m_pSession->strDataFile : std::string(),
                                m_pSession ? m_pSession->strModelID : std::string(), abyValues);
}

}  // namespace vqr
