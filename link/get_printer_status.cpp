/*
 * Reads one status reply from a printer through the link library its driver names. ProcMain runs
 * StartProc, CheckModelID, SelectChannel, GetPrnStatus and EndProc in that order. StartProc loads
 * the library, resolves seven entry points and initializes it; SelectChannel opens the first
 * preferred status channel. After a successful start, every failure path still calls EndProc, so
 * the library is released and unloaded. Each library call goes through Guarded, and negative
 * results pass back unchanged. A positive result is the byte count of a reply left in *ppBuffer,
 * allocated with calloc and not freed here.
 */
#include "link/get_printer_status.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/config/dat_reader.h"
#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/trace/trace_log.h"
#include "link/tw_api_channel.h"
#include "foundation/guards/export_guard.h"
#include "platform/core/sysinfo.h"
#include "platform/core/text.h"

namespace vqr {

namespace {

constexpr const char* DEFAULT_TWAPI = "TWAPI.DLL";
constexpr const char* TWAPI4 = "TWAPI4.DLL";

// Systems as the link library's loader tells them apart.
enum : int { OS_OTHER = 0, OS_NT4 = 5, OS_NT5_LATER = 6 };

// An NT-family system with major version 5 or later gives OS_NT5_LATER, one with a lower major
// version gives OS_NT4, and any other system gives OS_OTHER.
int CheckOSVersion(const TraceScope& cTrace) {
    const platform::OsVersion os = platform::os_version();
    int iOs = OS_OTHER;
    if (os.ntFamily) iOs = os.major > 4 ? OS_NT5_LATER : OS_NT4;
    TraceWrite(cTrace, "CheckOSVersion : %d\n", iOs);
    return iOs;
}

std::optional<std::string> DriverOfPrinter(const std::string& strPrinter) {
    std::string strDriver = GetPrinterDriverName(strPrinter);
    if (strDriver.empty()) return std::nullopt;
    return strDriver;
}

// A call into the link library; an exception inside it becomes -99.
template <class Fn>
int Guarded(Fn&& fn) {
    return GuardExport(TW_ERR_EXCEPTION, std::forward<Fn>(fn));
}

}  // namespace

// Returns 1 even when the value is empty, so callers check the text themselves. Only a printer
// with no driver name fails.
int GetVqrDrvRegData(const std::string& strPrinter, const char* pszValueName, std::string& strValue) {
    TraceScope cTrace("GetVqrDrvRegData");
    const std::optional<std::string> strDriver = DriverOfPrinter(strPrinter);
    if (!strDriver) return GPS_ERR_NO_DRIVER_VALUE;
    DatReader cDatReader;
    strValue = cDatReader.GetPrivateRegString(DatSource::Printer(strPrinter), DriverKeyPath(*strDriver), pszValueName);
    TraceWrite(cTrace, "cDatReader.GetPrivateRegString : strValue : %s\n", strValue.c_str());
    return 1;
}

std::optional<platform::Module> CGetPrinterStatus::LoadTwapi(const std::string& strPrinter) {
    TraceScope cTrace("CGetPrinterStatus::LoadTwapi");
    std::string strFile;
    if (GetVqrDrvRegData(strPrinter, "TWAPI32", strFile) != 1) return std::nullopt;
    if (strFile.empty()) strFile = DEFAULT_TWAPI;
    const int iOs = CheckOSVersion(cTrace);
    std::uint32_t dwGeneration = 0;
    if (const std::optional<std::string> strDriver = DriverOfPrinter(strPrinter)) {
        DatReader cDatReader;
        dwGeneration =
            cDatReader.GetPrivateRegDword(DatSource::Printer(strPrinter), DriverKeyPath(*strDriver), "TWAPI_VERSION");
        // A missing TWAPI_VERSION counts as 0, an unknown generation.
        if (dwGeneration == 0xFFFFFFFFu) dwGeneration = 0;
    }
    // The configured name is a file of the install directory or of the system's search path,
    // never a path of its own.
    if (strFile.find('/') != std::string::npos) {
        TraceWrite(cTrace, "Error : not a file name : %s\n", strFile.c_str());
        return std::nullopt;
    }
    std::string strPath = strFile;
    // The install directory is used only on OS_NT5_LATER for generation 4 or later, or for an
    // unknown generation whose file is TWAPI4.DLL in any letter case. Otherwise the bare name is
    // loaded through the system search. An install path "drv" gives "drv/TWAPI4.DLL".
    if (iOs == OS_NT5_LATER && (dwGeneration > 3 || (dwGeneration == 0 && platform::equals_nocase(strFile, TWAPI4)))) {
        std::string strInstallPath;
        if (GetVqrDrvRegData(strPrinter, "InstallPath", strInstallPath) != 1 || strInstallPath.empty()) {
            TraceWrite(cTrace, "Error : Get Driver Directory\n");
            return std::nullopt;
        }
        strPath = strInstallPath + (strInstallPath.back() == '/' ? "" : "/") + strFile;
    }
    TraceWrite(cTrace, "TWAPI full path : %s\n", strPath.c_str());
    return platform::Module::load(strPath);
}

int CGetPrinterStatus::StartProc(const std::string& strPrinter) {
    TraceScope cTrace("CGetPrinterStatus::StartProc");
    m_hTwapi = LoadTwapi(strPrinter);
    TraceWrite(cTrace, "TWAPI.DLL Instance Handle : 0x%08X\n", m_hTwapi ? 1u : 0u);
    if (!m_hTwapi) return GPS_ERR_NO_LIBRARY;
    // The chain stops at the first missing export, and TWInitialize runs only when all seven
    // resolved.
    const bool bResolved =
        (m_pTWInitialize = m_hTwapi->function<PFN_TWInitialize>("TWInitialize")) &&
        (m_pTWRelease = m_hTwapi->function<PFN_TWRelease>("TWRelease")) &&
        (m_pTWGetAvailableChannel = m_hTwapi->function<PFN_TWGetAvailableChannel>("TWGetAvailableChannel")) &&
        (m_pTWOpenChannel = m_hTwapi->function<PFN_TWOpenChannel>("TWOpenChannel")) &&
        (m_pTWCloseChannel = m_hTwapi->function<PFN_TWCloseChannel>("TWCloseChannel")) &&
        (m_pTWGetStatus = m_hTwapi->function<PFN_TWGetStatus>("TWGetStatus")) &&
        (m_pTWGetDeviceID = m_hTwapi->function<PFN_TWGetDeviceID>("TWGetDeviceID"));
    const int iResult = bResolved ? Guarded([&] { return m_pTWInitialize(); }) : GPS_ERR_NO_ENTRY_POINT;
    // Any negative result unloads the library here, so ProcMain returns without calling EndProc.
    if (iResult < 0) {
        TraceWrite(cTrace, "Error : StartProc() : %d\n", iResult);
        m_hTwapi.reset();
    }
    return iResult;
}

int CGetPrinterStatus::CheckModelID(const std::string& strPrinter) {
    TraceScope cTrace("CGetPrinterStatus::CheckModelID");
    std::string strModelId;
    if (GetVqrDrvRegData(strPrinter, "ModelID", strModelId) != 1 || strModelId.empty()) return GPS_ERR_NO_DRIVER_VALUE;
    int iSize = 0;
    // The first call, with no buffer, must report TW_ERR_MORE_DATA and the size. Any other result,
    // success included, is returned as it stands.
    int iResult = Guarded([&] { return m_pTWGetDeviceID(TW_NAME_PRINTER, strPrinter.c_str(), nullptr, &iSize); });
    if (iResult != TW_ERR_MORE_DATA) return iResult;
    if (iSize < 1) return GPS_ERR_NO_DEVICE_ID_SIZE;
    // One zeroed byte beyond the reported size bounds strnlen even when the library fills the
    // buffer: a size of 40 gives 41 bytes.
    std::vector<char> aDeviceId(static_cast<std::size_t>(iSize) + 1, '\0');
    iResult = Guarded([&] { return m_pTWGetDeviceID(TW_NAME_PRINTER, strPrinter.c_str(), aDeviceId.data(), &iSize); });
    if (iResult < 0) return iResult;
    const std::optional<std::string> strModel =
        GetReportedModel(std::string_view(aDeviceId.data(), strnlen(aDeviceId.data(), aDeviceId.size())));
    // The model must match exactly, letter case included.
    if (strModel && *strModel == strModelId) return 0;
    TraceWrite(cTrace, "Error : CheckModelID() : %d\n", GPS_ERR_OTHER_MODEL);
    return GPS_ERR_OTHER_MODEL;
}

int CGetPrinterStatus::SelectChannel(const std::string& strPrinter) {
    TraceScope cTrace("CGetPrinterStatus::SelectChannel");
    int iSize = 0;
    int iResult =
        Guarded([&] { return m_pTWGetAvailableChannel(TW_NAME_PRINTER, strPrinter.c_str(), nullptr, &iSize); });
    if (iResult != TW_ERR_MORE_DATA) return iResult;
    if (iSize < static_cast<int>(sizeof(TWCHANNEL))) return GPS_ERR_NO_CHANNEL;
    std::vector<std::uint8_t> aBuffer(static_cast<std::size_t>(iSize) + 1, 0);
    iResult =
        Guarded([&] { return m_pTWGetAvailableChannel(TW_NAME_PRINTER, strPrinter.c_str(), aBuffer.data(), &iSize); });
    // On success the result is the number of channel entries; zero entries count as no channel.
    if (iResult <= 0) return iResult < 0 ? iResult : GPS_ERR_NO_CHANNEL;
    // A count beyond what the buffer holds is cut to the entries that are really there.
    const std::size_t nEntries = std::min(static_cast<std::size_t>(iResult), aBuffer.size() / sizeof(TWCHANNEL));
    std::vector<TWCHANNEL> aChannels(nEntries);
    // Copied into a TWCHANNEL vector so the entries are read with proper alignment rather than
    // through the byte buffer.
    std::memcpy(aChannels.data(), aBuffer.data(), nEntries * sizeof(TWCHANNEL));
    // Preference order decides. For each channel from the preference list, until it returns 0, the
    // first available entry with that channel and the status mode bit is opened. TWOpenChannel's
    // result becomes the channel handle.
    for (int i = 0; CTwApiChannel::EnumStatusChannel(i) != 0; ++i) {
        const std::uint32_t dwTarget = CTwApiChannel::EnumStatusChannel(i);
        TraceWrite(cTrace, "Target Channel : 0x%08x\n", dwTarget);
        for (const TWCHANNEL& entry : aChannels) {
            TraceWrite(cTrace, "ChanBuff.Channel : 0x%08x, ChanBuff.Mode : 0x%04x\n", entry.dwChannel, entry.wMode);
            if (entry.dwChannel != dwTarget || (entry.wMode & TW_MODE_STATUS) == 0) continue;
            TraceWrite(cTrace, "Open Channel : 0x%08x\n", entry.dwChannel);
            m_dwChannel = entry.dwChannel;
            m_dwMode = entry.wMode;
            return Guarded([&] { return m_pTWOpenChannel(TW_NAME_PRINTER, strPrinter.c_str(), entry.dwChannel); });
        }
    }
    return GPS_ERR_NO_CHANNEL;
}

int CGetPrinterStatus::GetPrnStatus(int hChannel, std::uint8_t** ppBuffer) {
    TraceScope cTrace("CGetPrinterStatus::GetPrnStatus");
    int iSize = 0;
    const int iResult = Guarded([&] { return m_pTWGetStatus(hChannel, nullptr, &iSize); });
    TraceWrite(cTrace, "hChannel = %#x, iRet = %d\n", static_cast<unsigned>(hChannel), iResult);
    if (iResult != TW_ERR_MORE_DATA) return iResult;
    // A size of 0 is accepted and gets a one-byte buffer.
    if (iSize < 0) return GPS_ERR_NO_MEMORY;
    const int iAnnounced = iSize;
    // One zeroed byte past the announced size; the announced size is kept apart because the
    // library may change iSize on the second call.
    auto* pBuffer = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(iAnnounced) + 1, 1));
    if (pBuffer == nullptr) return GPS_ERR_NO_MEMORY;
    // A read longer than announced is cut afterwards: announced 100 and read 120 returns 100.
    const int iRead = Guarded([&] { return m_pTWGetStatus(hChannel, pBuffer, &iSize); });
    TraceWrite(cTrace, "iSize = %d\n", iRead);
    // Only a reply is handed to the host; a failed read leaves it no buffer to free.
    if (iRead <= 0) {
        std::free(pBuffer);
        return iRead;
    }
    *ppBuffer = pBuffer;
    // Callers read as many bytes as the result says: never more than the buffer holds.
    return std::min(iRead, iAnnounced);
}

void CGetPrinterStatus::EndProc(int hChannel) {
    TraceScope cTrace("CGetPrinterStatus::EndProc");
    // Only a positive handle is closed. TWRelease always runs and its exceptions are only traced,
    // so the module is unloaded whatever the library does.
    if (hChannel > 0 && Guarded([&] { return m_pTWCloseChannel(hChannel); }) == TW_ERR_EXCEPTION)
        TraceWrite(cTrace, "Exception Error : TWCloseChannel;\n");
    if (Guarded([&] { return m_pTWRelease(); }) == TW_ERR_EXCEPTION)
        TraceWrite(cTrace, "Exception Error : TWRelease\n");
    m_hTwapi.reset();
}

int CGetPrinterStatus::ProcMain(const std::string& strPrinter, std::uint8_t** ppBuffer) {
    TraceScope cTrace("CGetPrinterStatus::ProcMain");
    if (strPrinter.empty()) return GPS_ERR_NO_PRINTER;
    // A null ppBuffer is refused. Otherwise *ppBuffer is cleared next, so every error return
    // leaves it null.
    if (ppBuffer == nullptr) return GPS_ERR_NO_OUTPUT;
    *ppBuffer = nullptr;
    int iResult = StartProc(strPrinter);
    if (iResult < 0) return iResult;
    iResult = CheckModelID(strPrinter);
    if (iResult < 0) {
        EndProc(0);
        return iResult;
    }
    const int hChannel = SelectChannel(strPrinter);
    // A handle of 0 is treated as failure and returned as 0.
    if (hChannel <= 0) {
        TraceWrite(cTrace, "Error : SelectChannel() : %d\n", hChannel);
        EndProc(0);
        return hChannel;
    }
    TraceWrite(cTrace, "Channel : 0x%08x, Mode : 0x%04x\n", m_dwChannel, m_dwMode);
    iResult = GetPrnStatus(hChannel, ppBuffer);
    // The library is released before the reply is logged; the reply lives in memory allocated
    // here, so it outlives the module.
    EndProc(hChannel);
    if (iResult > 0) {
        // The precision prints at most iResult bytes, and the dump that follows shows binary
        // content the text form cannot.
        TraceWrite(cTrace, "Status : %.*s\n", iResult, reinterpret_cast<const char*>(*ppBuffer));
        TraceDump(cTrace, *ppBuffer, static_cast<std::uint32_t>(iResult), "Binary_Data:");
        TraceWrite(cTrace, "StatusSize : %d\n", iResult);
    } else {
        TraceWrite(cTrace, "Error : GetPrnStatus() : %d\n", iResult);
    }
    return iResult;
}

}  // namespace vqr
