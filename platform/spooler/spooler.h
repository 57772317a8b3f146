#pragma once
// The print spooler: printers, their data, drivers and jobs. One interface, backends behind it
// (the embedded one keeps its state in SQLite under the root directory).
//
// Results are Windows error numbers (0 = success), never exceptions. Printer, driver and data
// value names compare case-insensitively and keep the case they were created with.
//
// Queries that return records follow Windows' two-call protocol: `needed` always receives the
// byte size the Windows structures would need (see types.h); when `bufferSize` is smaller the
// answer is ERROR_INSUFFICIENT_BUFFER and nothing is returned. A query that finds no record needs
// 0 bytes and succeeds with an empty answer, whatever the buffer size.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/spooler/types.h"

namespace vqr::platform::spool {

// A buffer size that holds any answer, for callers that skip the size query.
inline constexpr std::size_t kAnySize = std::numeric_limits<std::size_t>::max();

// One open printer inside a backend. Backends implement it; callers use PrinterHandle.
class OpenPrinter {
public:
    virtual ~OpenPrinter() = default;
    virtual long info(PrinterInfo& out) const = 0;
    virtual long driver(DriverInfo& out) const = 0;
    // ERROR_FILE_NOT_FOUND when the printer has no such value.
    virtual long data(std::string_view name, PrinterData& out) const = 0;
    virtual long all_data(std::vector<PrinterData>& out) const = 0;
    // Every job of the printer in queue order.
    virtual long jobs(std::vector<JobInfo>& out) const = 0;
    // ERROR_INVALID_PARAMETER when the printer holds no job with that id.
    virtual long job(std::uint32_t jobId, JobInfo& out) const = 0;
    virtual long control_job(std::uint32_t jobId, std::uint32_t command) const = 0;
};

// A printer handle: move-only, closed with the object. A default-constructed handle is closed and
// answers ERROR_INVALID_HANDLE; a handle whose printer was deleted answers ERROR_INVALID_PRINTER_NAME.
class PrinterHandle {
public:
    PrinterHandle();
    explicit PrinterHandle(std::unique_ptr<OpenPrinter> printer);
    ~PrinterHandle();
    PrinterHandle(PrinterHandle&&) noexcept;
    PrinterHandle& operator=(PrinterHandle&&) noexcept;
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;

    bool is_open() const;
    void close();

    // Printer information (level 2).
    long get_printer(PrinterInfo& out, std::uint32_t* needed = nullptr, std::size_t bufferSize = kAnySize) const;
    // The printer's driver at level 2 or 3 (else ERROR_INVALID_LEVEL).
    long get_printer_driver(std::uint32_t level, DriverInfo& out, std::uint32_t* needed = nullptr,
                            std::size_t bufferSize = kAnySize) const;
    // One data value: its type and bytes. ERROR_FILE_NOT_FOUND when missing.
    long get_printer_data(std::string_view name, std::uint32_t* type, std::string* bytes) const;
    // Every data value, ordered by name.
    long enum_printer_data(std::vector<PrinterData>& out) const;
    // Up to `count` jobs from queue position `firstJob` (0 = the first) at level 1 or 2.
    long enum_jobs(std::uint32_t firstJob, std::uint32_t count, std::uint32_t level, std::vector<JobInfo>& out,
                   std::uint32_t* needed = nullptr, std::size_t bufferSize = kAnySize) const;
    // One job at level 1 or 2; ERROR_INVALID_PARAMETER (needing 0 bytes) when the printer holds no such job.
    long get_job(std::uint32_t jobId, std::uint32_t level, JobInfo& out, std::uint32_t* needed = nullptr,
                 std::size_t bufferSize = kAnySize) const;
    // A JOB_CONTROL_* command. Cancel and delete remove a waiting job; a job that is printing is
    // marked JOB_STATUS_DELETING and leaves the queue when the printer ends it. Pause and resume
    // set and clear JOB_STATUS_PAUSED; restart sets JOB_STATUS_RESTART and starts the page count over.
    long set_job(std::uint32_t jobId, std::uint32_t command) const;

private:
    std::unique_ptr<OpenPrinter> printer_;
};

class Spooler {
public:
    virtual ~Spooler() = default;

    // Opens a printer by name ("\\server\printer" for a connection). ERROR_INVALID_PRINTER_NAME
    // when there is none.
    long open_printer(std::string_view name, PrinterHandle& out);
    // Printers (level 2) by PRINTER_ENUM_LOCAL and/or PRINTER_ENUM_CONNECTIONS, ordered by name.
    long enum_printers(std::uint32_t flags, std::vector<PrinterInfo>& out, std::uint32_t* needed = nullptr,
                       std::size_t bufferSize = kAnySize);
    // Installed drivers at level 2 or 3, ordered by name.
    long enum_printer_drivers(std::uint32_t level, std::vector<DriverInfo>& out, std::uint32_t* needed = nullptr,
                              std::size_t bufferSize = kAnySize);

    // Management, each change all or nothing.
    // ERROR_PRINTER_DRIVER_ALREADY_INSTALLED for a name in use, ERROR_INVALID_PARAMETER for a bad name.
    virtual long add_printer_driver(const DriverInfo& driver) = 0;
    // ERROR_UNKNOWN_PRINTER_DRIVER when missing, ERROR_PRINTER_DRIVER_IN_USE while a printer uses it.
    virtual long delete_printer_driver(std::string_view name) = 0;
    // A name "\\server\printer" adds a connection (PRINTER_ATTRIBUTE_NETWORK), any other name a
    // local printer (PRINTER_ATTRIBUTE_LOCAL). ERROR_INVALID_PRINTER_NAME for a bad name,
    // ERROR_PRINTER_ALREADY_EXISTS, ERROR_UNKNOWN_PRINTER_DRIVER.
    virtual long add_printer(const PrinterInfo& printer) = 0;
    // Deletes the printer with its data and jobs.
    virtual long delete_printer(std::string_view name) = 0;
    virtual long set_printer_data(std::string_view printer, const PrinterData& value) = 0;
    virtual long delete_printer_data(std::string_view printer, std::string_view name) = 0;
    // Sets or clears PRINTER_ATTRIBUTE_WORK_OFFLINE.
    virtual long set_printer_offline(std::string_view printer, bool offline) = 0;
    virtual long set_printer_status(std::string_view printer, std::uint32_t status) = 0;
    // Queues a job (see JobInfo for the fields used) and answers its new id.
    virtual long add_job(std::string_view printer, const JobInfo& job, std::uint32_t* jobId) = 0;
    virtual long update_job(std::string_view printer, std::uint32_t jobId, std::optional<std::uint32_t> status,
                            std::optional<std::uint32_t> pagesPrinted) = 0;
    // Takes a job out of the queue, as the spooler does when the printer ends it (with its spool file).
    virtual long remove_job(std::string_view printer, std::uint32_t jobId) = 0;
    // Queues a document with its data: a job as add_job makes it, whose spool file holds `data`
    // until the job leaves the queue. ERROR_GEN_FAILURE when the file cannot be written (no job
    // is left then).
    virtual long print_document(std::string_view printer, const JobInfo& job, std::string_view data,
                                std::uint32_t* jobId) = 0;
    // The spool file of a job printed with print_document; empty for any other job.
    virtual std::filesystem::path spool_file(std::uint32_t jobId) const = 0;

protected:
    virtual long do_open_printer(std::string_view name, std::unique_ptr<OpenPrinter>& out) = 0;
    virtual long do_enum_printers(std::uint32_t flags, std::vector<PrinterInfo>& out) = 0;
    virtual long do_enum_drivers(std::vector<DriverInfo>& out) = 0;
};

// The spooler of the current root directory (<root>/spool/spooler.db), shared by the process and
// made again when the root changes; nullptr when its database cannot be opened.
std::shared_ptr<Spooler> spooler();

// The embedded spooler kept in `file`, created when missing. Throws std::runtime_error when the
// file cannot be opened or is not a spool database.
std::shared_ptr<Spooler> open_embedded_spooler(const std::filesystem::path& file);

}  // namespace vqr::platform::spool
