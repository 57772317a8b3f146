#pragma once
// The progress data record of the tracked job, copied whole between the meter, CProgressInfo and
// the views, and the ink set a waiting job reports. Field order and widths are fixed.
#include <cstdint>

namespace vqr {

inline constexpr int PM_TEXT_UNITS = 64;        // stored texts, terminator included
inline constexpr int PM_HOSTINFO_BYTES = 32;    // byte 0 length, byte 1 host code ("m1"), then data

struct PROGRESS_DATA {
    std::uint32_t dwJobId;                      // spooler job id
    std::uint32_t dwParam;                      // option given with the job; nonzero: show this job
    char16_t szDocument[PM_TEXT_UNITS];
    std::uint16_t wPaperID[3];
    char16_t szPaperSource[PM_TEXT_UNITS];
    char16_t szMediaType[PM_TEXT_UNITS];
    char16_t szPaperSize[PM_TEXT_UNITS];
    std::uint32_t dwJobStatus;                  // 0x10 paused, 0x08 pause and resume not applied
    std::uint32_t dwSheet[2];
    std::uint32_t dwProgress[2];                // done, total
    std::uint32_t bExtraRead;
    std::uint32_t dwExtra;
    std::uint8_t byHostInfo[PM_HOSTINFO_BYTES];
    std::uint16_t wHostInfoTail;                // bytes 32-33 of the host information
    std::uint32_t bHostInfoRead;
};
static_assert(sizeof(PROGRESS_DATA) == 596);

// What GetJobHostInfo copies out.
struct PM_HOSTINFO {
    std::uint8_t byHostInfo[PM_HOSTINFO_BYTES];
    std::uint16_t wHostInfoTail;
    std::uint32_t bHostInfoRead;
};

struct INKSET_ID {
    std::uint16_t wICNum;
    std::uint16_t wOPIC[31];
};
static_assert(sizeof(INKSET_ID) == 64);

}  // namespace vqr
