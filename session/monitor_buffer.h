#pragma once
// MonitorBuffer: the one monitoring session of a process, opened by PrMonitoringStart and closed
// by PrMonitoringEnd.
#include <cstdint>

namespace vqr {

struct MonitorBuffer {
    std::uint32_t m_dwStatusChannel = 0;   // chosen by PrGetChannel (traced dwChan)
    std::uint16_t m_wChannelMode = 0;      // that channel's mode bits (0x8000: network)
    int m_hStatusChannel = 0;              // the link library's handle (traced hChan)
    std::uint32_t m_hMonWnd = 0;           // the host's monitor window; kept for the host only
};

}  // namespace vqr
