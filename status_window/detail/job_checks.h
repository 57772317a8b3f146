#pragma once
// The job checks of the reset command: which job the print host names in its host information,
// and whether the printer's status reply speaks of the same job before a reset may be sent.
#include <cstdint>

#include "foundation/trace/trace_log.h"
#include "progress/progress_data.h"
#include "status/status_buff.h"

namespace vqr {

inline constexpr int HOSTINFO_NAME_BYTES = 32;
// m1 of a host that sends its job name as counted bytes rather than a zero-ended string.
inline constexpr std::uint8_t HOSTINFO_COUNTED_NAME = 1;

// The host information as the job host sent it: mode m1, name length and the name bytes.
struct HOSTJOBINFO {
    std::uint8_t m1 = 0;
    std::uint8_t byLength = 0;
    std::uint8_t Name[HOSTINFO_NAME_BYTES] = {};
};

// The 34 bytes of the progress data (byte 0 length, byte 1 m1, then the name running on into the
// tail). False when the host information was not read or its length does not fit the name bytes.
bool ReadHostJobInfo(const std::uint8_t (&byHostInfo)[PM_HOSTINFO_BYTES], std::uint16_t wTail, std::uint32_t bRead,
                     HOSTJOBINFO& info);

// How the reset channel reaches the printer.
enum class ResetConnection { Local, Network, Share };

// m1 = 1: the first length bytes of the host's name equal the reply's job name; otherwise both
// compared as zero-ended byte strings (each ending at its buffer's end at the latest).
bool CheckJobName(const HOSTJOBINFO& host, const StatusBuff& reply);

// The checks of a reset that is not forced: the job name (network; shared unless the job is
// spooled as EMF; never local) and then the job identifier. Traced as it decides.
bool CheckResetJob(const TraceScope& scope, ResetConnection connection, bool bEMFSpool, const HOSTJOBINFO& host,
                   std::uint32_t dwCurrentJob, const StatusBuff& reply);

}  // namespace vqr
