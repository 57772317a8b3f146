#pragma once
// The link library's entry points, results and channel entry, shared by the binding and by any
// module that stands in for the link library. Printer names are narrow (UTF-8) strings.
#include <cstdint>

namespace vqr {

// Name kinds of the printer argument.
inline constexpr int TW_NAME_PORT = 0;
inline constexpr int TW_NAME_PRINTER = 1;

// Results of the link library and of the binding.
inline constexpr int TW_ERR_MORE_DATA = -4;      // size set; call again with a buffer of that size
inline constexpr int TW_ERR_NO_DATA = -10;       // nothing arrived within the time-out
inline constexpr int TW_ERR_NO_LIBRARY = -15;    // no link library bound
inline constexpr int TW_ERR_NOT_OPEN = -16;      // channel not open
inline constexpr int TW_ERR_STATUS_BUSY = -17;   // status not available; callers keep it apart
inline constexpr int TW_ERR_EXCEPTION = -99;     // the call raised an exception

// Channel mode bits.
inline constexpr std::uint16_t TW_MODE_STATUS = 0x0004;   // mask: the channel delivers status replies
inline constexpr std::uint16_t TW_MODE_COMMAND = 0x0003;  // mask: the channel sends and receives commands
inline constexpr std::uint16_t TW_MODE_NETWORK = 0x8000;  // the printer is reached over the network

// Time-out of receive calls, in milliseconds.
inline constexpr std::uint32_t TW_RECEIVE_TIMEOUT = 5000;

// One entry of the available-channel list (8 bytes).
struct TWCHANNEL {
    std::uint32_t dwChannel;
    std::uint16_t wMode;
    std::uint16_t wReserved;
};
static_assert(sizeof(TWCHANNEL) == 8);

extern "C" {
using PFN_TWInitialize = int();
using PFN_TWRelease = int();
using PFN_TWGetDeviceID = int(int iNameKind, const char* pszName, char* pBuffer, int* piSize);
using PFN_TWGetAvailableChannel = int(int iNameKind, const char* pszName, void* pBuffer, int* piSize);
using PFN_TWOpenChannel = int(int iNameKind, const char* pszName, std::uint32_t dwChannel);
using PFN_TWCloseChannel = int(int hChannel);
using PFN_TWSetOption = int(int hChannel, int iOption, void* pValue, int iSize);
using PFN_TWGetOption = int(int hChannel, int iOption, void* pValue, int* piSize);
using PFN_TWReceiveCancel = int(int hChannel);
using PFN_TWGetStatus = int(int hChannel, void* pBuffer, int* piSize);
using PFN_TWReceive = int(int hChannel, void* pBuffer, int* piSize, std::uint32_t dwTimeout);
using PFN_TWSend = int(int hChannel, const void* pBytes, int iLength);
}

}  // namespace vqr
