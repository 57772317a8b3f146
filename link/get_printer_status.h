#pragma once
// CGetPrinterStatus: one raw status reply of a printer without a monitoring session. It binds its
// own instance of the link library for the call (never the shared binding), checks the printer's
// model, picks a status channel, reads one reply and releases everything again.
#include <cstdint>
#include <optional>
#include <string>

#include "link/twapi_entry_points.h"
#include "platform/module/module.h"

namespace vqr {

// Result codes besides a reply size (above 0) and link library results passed through.
inline constexpr int GPS_ERR_NO_DEVICE_ID_SIZE = -4;
inline constexpr int GPS_ERR_NO_PRINTER = -50;
inline constexpr int GPS_ERR_NO_OUTPUT = -51;
inline constexpr int GPS_ERR_NO_DRIVER_VALUE = -52;
inline constexpr int GPS_ERR_NO_LIBRARY = -53;
inline constexpr int GPS_ERR_NO_ENTRY_POINT = -54;
inline constexpr int GPS_ERR_NO_CHANNEL = -55;
inline constexpr int GPS_ERR_NO_MEMORY = -56;
inline constexpr int GPS_ERR_OTHER_MODEL = -57;
inline constexpr int GPS_ERR_NO_THREAD = -58;

class CGetPrinterStatus {
public:
    // The whole query for a printer named in narrow text. *ppBuffer receives the reply buffer
    // (size + 1 bytes, zeroed, freed with PrReleasePrinterStatus) when there is a reply (a result
    // above 0), else null.
    int ProcMain(const std::string& strPrinter, std::uint8_t** ppBuffer);

private:
    int StartProc(const std::string& strPrinter);
    int CheckModelID(const std::string& strPrinter);
    int SelectChannel(const std::string& strPrinter);
    int GetPrnStatus(int hChannel, std::uint8_t** ppBuffer);
    void EndProc(int hChannel);
    std::optional<platform::Module> LoadTwapi(const std::string& strPrinter);

    std::optional<platform::Module> m_hTwapi;
    PFN_TWInitialize* m_pTWInitialize = nullptr;
    PFN_TWRelease* m_pTWRelease = nullptr;
    PFN_TWGetAvailableChannel* m_pTWGetAvailableChannel = nullptr;
    PFN_TWOpenChannel* m_pTWOpenChannel = nullptr;
    PFN_TWCloseChannel* m_pTWCloseChannel = nullptr;
    PFN_TWGetStatus* m_pTWGetStatus = nullptr;
    PFN_TWGetDeviceID* m_pTWGetDeviceID = nullptr;
    std::uint32_t m_dwChannel = 0;
    std::uint32_t m_dwMode = 0;
};

// A configuration value of the printer's driver ("Software\\KALMO\\VQR3\\Driver\\" + the driver
// the spooler names for the printer): 1 with the text, or -52 when the printer has no driver.
int GetVqrDrvRegData(const std::string& strPrinter, const char* pszValueName, std::string& strValue);

}  // namespace vqr
