#pragma once
// The progress-meter interface: job information types, job commands, wait-reason bits, the
// interface module's entry points (by ordinal) and the spooler-side service's RPC interface.
// Interface modules and services are built against this header.
#include <cstdint>

namespace vqr {

// Job information types (third argument of KLMA_GetJobInfo / KLMA_SetJobInfo).
enum : std::uint32_t {
    KLM_JOBINFO_WINJOBID = 3,
    KLM_JOBINFO_HOSTINFO = 4,
    KLM_JOBINFO_PAPERIDS = 21,
    KLM_JOBINFO_INKSET = 22,
    KLM_JOBINFO_DOCUMENT = 23,
    KLM_JOBINFO_PAPERSOURCE = 24,
    KLM_JOBINFO_MEDIATYPE = 25,
    KLM_JOBINFO_PAPERSIZE = 26,
    KLM_JOBINFO_JOBSTATUS = 101,
    KLM_JOBINFO_SHEETS = 102,
    KLM_JOBINFO_PROGRESS = 103,
    KLM_JOBINFO_EXTRA = 104,
    KLM_JOBINFO_COMMAND = 201,
    KLM_JOBINFO_DELREASON = 202,
    KLM_JOBINFO_WAITREASON = 203,
};

// Buffer sizes of the reads.
enum : std::uint32_t {
    KLM_SIZE_HOSTINFO = 34,
    KLM_SIZE_PAPERIDS = 6,
    KLM_SIZE_INKSET = 64,
    KLM_SIZE_TEXT = 130,
};

// Job commands (values written with KLM_JOBINFO_COMMAND).
enum : std::uint32_t {
    KLM_COMMAND_PAUSE = 1,
    KLM_COMMAND_RESUME = 2,
    KLM_COMMAND_DELETE = 3,
    KLM_COMMAND_BKSAVE = 10,
    KLM_COMMAND_CONTIN_MSGON = 11,
    KLM_COMMAND_CONTIN_MSGOFF = 12,
    KLM_COMMAND_CLSAVE = 13,
    KLM_COMMAND_CLCONT_MSGON = 14,
    KLM_COMMAND_CLCONT_MSGOFF = 15,
};

// Job status bits (KLM_JOBINFO_JOBSTATUS).
enum : std::uint32_t {
    KLM_JOBSTATUS_NOCONTROL = 0x08,  // pause and resume are not applied
    KLM_JOBSTATUS_PAUSED = 0x10,
};

// Wait-reason bits with a fixed meaning.
enum : std::uint32_t {
    KLM_WAIT_CHIPCHECK = 0x1,
    KLM_WAIT_DUPLEX_1 = 0x2,
    KLM_WAIT_DUPLEX_2 = 0x4,
    KLM_WAIT_INKSET = 0x08,
    KLM_WAIT_SCRAPE = 0x100,
    KLM_WAIT_TRAY_1 = 0x4000,
    KLM_WAIT_TRAY_2 = 0x8000,
    KLM_WAIT_INTERNAL = 0x80000000,
};

// Interface module entry points, exported as vqr_ordinal_<n>. Handles and job ids are 32-bit;
// results are nonzero for success. `data` of Open points to 4 bytes holding a spooler job id.
namespace klma_module {
using OpenFn = std::uint32_t(const char16_t* printer, const char16_t* port, std::uint32_t level, const void* data);
using HandleFn = std::int32_t(std::uint32_t handle);
using JobFn = std::int32_t(std::uint32_t handle, std::uint32_t job);
using SetJobInfoFn = std::int32_t(std::uint32_t handle, std::uint32_t job, std::uint32_t type, const void* data);
using GetJobInfoFn = std::int32_t(std::uint32_t handle, std::uint32_t job, std::uint32_t type, void* buffer,
                                  std::uint32_t size, std::uint32_t* needed);
inline constexpr unsigned kOpen = 53, kClose = 4, kTest = 5, kGetCurrentJob = 102, kTestJob = 103,
                          kSetJobInfo = 200, kGetJobInfo = 202, kStartProgress = 300, kEndProgress = 301;
}  // namespace klma_module

// The spooler-side service's RPC interface (version 1.0, NDR): procedure numbers.
namespace klma_rpc {
inline constexpr const char* kInterfaceUuid = "749286b0-bbf4-11d2-b3c8-0090cc003031";
inline constexpr std::uint16_t kProcedureCount = 18;
inline constexpr std::uint16_t kLoadA = 0, kLoad = 1, kFree = 2, kOpenA = 3, kProc4 = 4, kOpenA2 = 5, kOpen = 6,
                               kClose = 7, kTest = 8, kProc9 = 9, kProc10 = 10, kGetCurrentJob = 11, kTestJob = 12,
                               kSetJobInfo = 13, kProc14 = 14, kGetJobInfo = 15, kStartProgress = 16,
                               kEndProgress = 17;
inline constexpr const char* kDefaultService = "KALMO_PM_RPCV2_01";
inline constexpr const char* kDummyData = "KLMA_DUMMY_DATA";  // sent instead of an empty byte array
}  // namespace klma_rpc

}  // namespace vqr
