/*
 * Implements the handle and query side of the spooler over backend calls, and keeps one shared
 * spooler per root directory and process. Each query checks the handle and level, gets whole
 * records from the backend, sums their Windows sizes and moves them into the caller's output only
 * when the buffer is large enough. On any failure the output keeps its old contents and `needed`
 * is set to 0. The process-wide cache is guarded by a mutex and rebuilt when the root or the
 * process id changes.
 */
#include "platform/spooler/spooler.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "platform/core/clock.h"
#include "platform/core/root.h"

namespace vqr::platform::spool {
namespace {

// The second half of the two-call protocol: report the size, refuse a buffer that is too small.
long answer_size(std::uint64_t size, std::uint32_t* needed, std::size_t bufferSize) {
    // A size above 32 bits is clamped in `needed`, but the comparison uses the full sum, so such
    // an answer fails with any buffer smaller than that sum.
    if (needed) *needed = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX));
    return size > bufferSize ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS;
}

template <class Record, class SizeOf>
long answer_records(std::vector<Record>&& records, SizeOf size_of, std::uint32_t* needed, std::size_t bufferSize,
                    std::vector<Record>& out) {
    // Summed in 64 bits so that many large records cannot wrap; an empty list sums to 0 and
    // succeeds with any buffer, leaving `out` empty.
    std::uint64_t size = 0;
    for (const auto& r : records) size += size_of(r);
    const long result = answer_size(size, needed, bufferSize);
    // Records move only on success, so a too-small buffer leaves `out` unchanged.
    if (result == ERROR_SUCCESS) out = std::move(records);
    return result;
}

long failed(long result, std::uint32_t* needed) {
    // Failed calls report 0 bytes needed, so no stale size from an earlier call is left behind.
    if (needed) *needed = 0;
    return result;
}

}  // namespace

PrinterHandle::PrinterHandle() = default;
PrinterHandle::PrinterHandle(std::unique_ptr<OpenPrinter> printer) : printer_(std::move(printer)) {}
PrinterHandle::~PrinterHandle() = default;
PrinterHandle::PrinterHandle(PrinterHandle&&) noexcept = default;
PrinterHandle& PrinterHandle::operator=(PrinterHandle&&) noexcept = default;

bool PrinterHandle::is_open() const { return printer_ != nullptr; }
void PrinterHandle::close() { printer_.reset(); }

long PrinterHandle::get_printer(PrinterInfo& out, std::uint32_t* needed, std::size_t bufferSize) const {
    if (!printer_) return failed(ERROR_INVALID_HANDLE, needed);
    // Filled into a local first, so `out` changes only when the whole answer succeeds.
    PrinterInfo info;
    if (const long r = printer_->info(info); r != ERROR_SUCCESS) return failed(r, needed);
    const long result = answer_size(printer_info_size(info), needed, bufferSize);
    if (result == ERROR_SUCCESS) out = std::move(info);
    return result;
}

long PrinterHandle::get_printer_driver(std::uint32_t level, DriverInfo& out, std::uint32_t* needed,
                                       std::size_t bufferSize) const {
    if (!printer_) return failed(ERROR_INVALID_HANDLE, needed);
    // The level is checked before the backend is asked, so a bad level costs no lookup.
    if (level != 2 && level != 3) return failed(ERROR_INVALID_LEVEL, needed);
    DriverInfo info;
    if (const long r = printer_->driver(info); r != ERROR_SUCCESS) return failed(r, needed);
    const long result = answer_size(driver_info_size(info, level), needed, bufferSize);
    if (result == ERROR_SUCCESS) out = std::move(info);
    return result;
}

// Either output pointer may be null to skip it; this call has no size protocol.
long PrinterHandle::get_printer_data(std::string_view name, std::uint32_t* type, std::string* bytes) const {
    if (!printer_) return ERROR_INVALID_HANDLE;
    PrinterData value;
    if (const long r = printer_->data(name, value); r != ERROR_SUCCESS) return r;
    if (type) *type = value.type;
    if (bytes) *bytes = std::move(value.bytes);
    return ERROR_SUCCESS;
}

long PrinterHandle::enum_printer_data(std::vector<PrinterData>& out) const {
    if (!printer_) return ERROR_INVALID_HANDLE;
    std::vector<PrinterData> all;
    const long result = printer_->all_data(all);
    if (result == ERROR_SUCCESS) out = std::move(all);
    return result;
}

long PrinterHandle::enum_jobs(std::uint32_t firstJob, std::uint32_t count, std::uint32_t level,
                              std::vector<JobInfo>& out, std::uint32_t* needed, std::size_t bufferSize) const {
    if (!printer_) return failed(ERROR_INVALID_HANDLE, needed);
    if (level != 1 && level != 2) return failed(ERROR_INVALID_LEVEL, needed);
    std::vector<JobInfo> all;
    if (const long r = printer_->jobs(all); r != ERROR_SUCCESS) return failed(r, needed);
    std::vector<JobInfo> range;
    // Takes jobs from index firstJob up to count of them; e.g. 5 jobs, firstJob 3, count 10 gives
    // jobs 3 and 4. A start past the end or a count of 0 gives an empty, successful answer.
    for (std::size_t i = firstJob; i < all.size() && range.size() < count; ++i) range.push_back(std::move(all[i]));
    return answer_records(
        std::move(range), [level](const JobInfo& j) { return job_info_size(j, level); }, needed, bufferSize, out);
}

long PrinterHandle::get_job(std::uint32_t jobId, std::uint32_t level, JobInfo& out, std::uint32_t* needed,
                            std::size_t bufferSize) const {
    if (!printer_) return failed(ERROR_INVALID_HANDLE, needed);
    if (level != 1 && level != 2) return failed(ERROR_INVALID_LEVEL, needed);
    JobInfo job;
    if (const long r = printer_->job(jobId, job); r != ERROR_SUCCESS) return failed(r, needed);
    const long result = answer_size(job_info_size(job, level), needed, bufferSize);
    if (result == ERROR_SUCCESS) out = std::move(job);
    return result;
}

long PrinterHandle::set_job(std::uint32_t jobId, std::uint32_t command) const {
    if (!printer_) return ERROR_INVALID_HANDLE;
    // Whether the command and job id are valid is left to the backend.
    return printer_->control_job(jobId, command);
}

long Spooler::open_printer(std::string_view name, PrinterHandle& out) {
    std::unique_ptr<OpenPrinter> printer;
    const long result = do_open_printer(name, printer);
    // The handle is replaced only on success, so a failed open leaves an existing handle in `out`
    // as it was.
    if (result == ERROR_SUCCESS) out = PrinterHandle(std::move(printer));
    return result;
}

long Spooler::enum_printers(std::uint32_t flags, std::vector<PrinterInfo>& out, std::uint32_t* needed,
                            std::size_t bufferSize) {
    std::vector<PrinterInfo> all;
    if (const long r = do_enum_printers(flags, all); r != ERROR_SUCCESS) return failed(r, needed);
    return answer_records(std::move(all), printer_info_size, needed, bufferSize, out);
}

long Spooler::enum_printer_drivers(std::uint32_t level, std::vector<DriverInfo>& out, std::uint32_t* needed,
                                   std::size_t bufferSize) {
    // Level check before the backend call, as in get_printer_driver.
    if (level != 2 && level != 3) return failed(ERROR_INVALID_LEVEL, needed);
    std::vector<DriverInfo> all;
    if (const long r = do_enum_drivers(all); r != ERROR_SUCCESS) return failed(r, needed);
    return answer_records(
        std::move(all), [level](const DriverInfo& d) { return driver_info_size(d, level); }, needed, bufferSize, out);
}

std::shared_ptr<Spooler> spooler() {
    // One spooler per process and root; a forked child must not reuse its parent's connection.
    struct Cache {
        std::mutex mutex;
        std::filesystem::path root;
        std::uint32_t pid = 0;
        std::shared_ptr<Spooler> spooler;
    };
    static Cache cache;
    // One lock over the whole lookup, so two threads cannot both open a connection for the same
    // root.
    std::scoped_lock lock(cache.mutex);
    std::filesystem::path root;
    try {
        // The root is read on each call so that a changed root is noticed; when it cannot be found
        // the cache is left alone.
        root = root_dir();
    } catch (const RootError&) {
        return nullptr;
    }
    const auto pid = current_process_id();
    // E.g. after fork the child's pid differs from the cached one, so its first call opens its own
    // connection.
    if (!cache.spooler || cache.root != root || cache.pid != pid) {
        // Dropping a connection inherited through fork leaves the parent's database alone: the
        // connection is closed only by the process that opened it.
        try {
            cache.spooler = open_embedded_spooler(root_subdir("spool") / "spooler.db");
        } catch (const std::exception&) {
            // With no spooler cached the next call tries to open again instead of handing out one
            // made for another root.
            cache.spooler.reset();
            return nullptr;
        }
        // Root and pid are recorded only after a successful open.
        cache.root = root;
        cache.pid = pid;
    }
    return cache.spooler;
}

}  // namespace vqr::platform::spool
