/*
 * Decodes the job host's information and decides whether the printer's status reply speaks of the
 * same job, so that a reset goes only to that job. ReadHostJobInfo fills a HOSTJOBINFO, which
 * CheckJobName compares with the reply's job name. CheckResetJob runs that name check for the
 * connection kinds that need it, then compares job IDs.
 */
#include "status_window/detail/job_checks.h"

#include <algorithm>
#include <cstring>

namespace vqr {

namespace {

// Up to the first zero byte, or the whole buffer when it has none.
std::size_t BoundedLength(const std::uint8_t* pBytes, std::size_t nMax) {
    // When no zero byte is found, pEnd lies nMax past the start, so the result is nMax.
    const std::uint8_t* pEnd = std::find(pBytes, pBytes + nMax, std::uint8_t{0});
    return static_cast<std::size_t>(pEnd - pBytes);
}

}  // namespace

bool ReadHostJobInfo(const std::uint8_t (&byHostInfo)[PM_HOSTINFO_BYTES], std::uint16_t wTail, std::uint32_t bRead,
                     HOSTJOBINFO& info) {
    // Cleared first, so a false return leaves an empty record.
    info = HOSTJOBINFO{};
    if (bRead == 0) return false;
    info.byLength = byHostInfo[0];
    info.m1 = byHostInfo[1];
    // The length comes from the job host: a larger one would reach past the name.
    if (info.byLength > HOSTINFO_NAME_BYTES) return false;
    std::memcpy(info.Name, byHostInfo + 2, PM_HOSTINFO_BYTES - 2);
    // The tail supplies the last two name bytes, low byte first: a tail of 0x4241 puts 0x41 and
    // then 0x42.
    info.Name[HOSTINFO_NAME_BYTES - 2] = static_cast<std::uint8_t>(wTail & 0xFF);
    info.Name[HOSTINFO_NAME_BYTES - 1] = static_cast<std::uint8_t>(wTail >> 8);
    return true;
}

bool CheckJobName(const HOSTJOBINFO& host, const StatusBuff& reply) {
    // A counted name compares only byLength bytes, at most 32 as ReadHostJobInfo ensures; a length
    // of 0 always matches.
    if (host.m1 == HOSTINFO_COUNTED_NAME) return std::memcmp(host.Name, reply.JobName, host.byLength) == 0;
    const std::size_t nHost = BoundedLength(host.Name, HOSTINFO_NAME_BYTES);
    const std::size_t nReply = BoundedLength(reply.JobName, sizeof(reply.JobName));
    // Example: a host name "AB" followed by zero against a reply of "ABC" gives lengths 2 and 3,
    // so the result is false.
    return nHost == nReply && std::memcmp(host.Name, reply.JobName, nHost) == 0;
}

bool CheckResetJob(const TraceScope& scope, ResetConnection connection, bool bEMFSpool, const HOSTJOBINFO& host,
                   std::uint32_t dwCurrentJob, const StatusBuff& reply) {
    bool bCheckName = false;
    switch (connection) {
    case ResetConnection::Network:
        TraceWrite(scope, "Network connection !!\n");
        bCheckName = true;
        break;
    case ResetConnection::Share:
        TraceWrite(scope, "Share connection !!\n");
        bCheckName = !bEMFSpool;
        break;
    case ResetConnection::Local:
        TraceWrite(scope, "Local connection !!\n");
        break;
    }
    if (bCheckName) {
        TraceWrite(scope, "Check Job Name !!\n");
        const bool bName = CheckJobName(host, reply);
        TraceWrite(scope, "Job name is %s !!\n", bName ? "Enable" : "Disable");
        if (!bName) return false;
    } else {
        TraceWrite(scope, "Check Job Name through !!\n");
    }
    TraceWrite(scope, "Check Job ID !!\n");
    const bool bJobId = dwCurrentJob == reply.dwJobID;
    TraceWrite(scope, "Job ID is %s !!\n", bJobId ? "Enable" : "Disable");
    return bJobId;
}

}  // namespace vqr
