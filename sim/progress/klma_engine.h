#pragma once
// The progress interface's operations over the job model, shared by the interface module and
// the spooler-side service. Handles are per engine; results are nonzero for success.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vqr::sim::progress {

class KlmaEngine {
public:
    // Nonzero when the model holds the spooler job `winJobId` on `printer`.
    std::uint32_t open(const std::string& printer, std::uint32_t winJobId);
    std::int32_t close(std::uint32_t handle);
    // Nonzero while the handle's printer has a job.
    std::int32_t test(std::uint32_t handle);
    // Interface id of the printer's first job, 0 when none.
    std::uint32_t current_job(std::uint32_t handle);
    std::int32_t test_job(std::uint32_t handle, std::uint32_t job);
    // Fills `buffer` (at most `size` bytes; `needed` receives the full size).
    std::int32_t get_job_info(std::uint32_t handle, std::uint32_t job, std::uint32_t type, void* buffer,
                              std::uint32_t size, std::uint32_t* needed);
    // Writable types take 4 bytes: a command, a delete reason, wait bits to acknowledge.
    std::int32_t set_job_info(std::uint32_t handle, std::uint32_t job, std::uint32_t type, const void* data,
                              std::uint32_t length);

private:
    std::string printer_of(std::uint32_t handle);

    std::mutex mutex_;
    std::map<std::uint32_t, std::string> handles_;
    std::uint32_t next_ = 1;
};

}  // namespace vqr::sim::progress
