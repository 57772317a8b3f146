#pragma once
// The virtual printer's print jobs as the progress interface reports them. Jobs live in
// <root>/sim/progress_jobs (one tab-separated line each, changed under an exclusive lock) and
// in the embedded spooler's queue. Progress is computed from timestamps whenever a job is read:
// a printer prints its jobs in queue order, their pages one after another at the job's page
// time; a wait rule stops the job at the start of its page and raises its bits until they are
// acknowledged; a paused or waiting job stands, and so do the jobs queued behind it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::sim::progress {

struct WaitRule {
    std::uint32_t bits = 0;
    std::uint32_t page = 1;  // raised when printing reaches the start of this page (1-based)
    int state = 0;           // 0 pending, 1 raised, 2 over
};

struct Job {
    std::uint32_t winJobId = 0;  // the spooler's job id
    std::string printer;         // the printer's name without a "\\server\" part
    std::string spoolPrinter;    // the queue the job was spooled on
    std::string document;
    std::string dataType;
    std::uint32_t pages = 1;
    std::uint32_t pageMs = 2000;
    std::uint64_t lastMs = 0;  // wall clock of the last advance
    std::uint64_t doneMs = 0;  // printing time consumed
    std::vector<WaitRule> waits;
    std::uint32_t raised = 0;  // wait bits currently reported
    bool paused = false;
    bool deleted = false;
    std::uint32_t deleteReason = 0;  // written ahead of the delete command
    std::uint32_t commands = 0;      // job commands received, taken or not

    std::uint32_t interface_id() const { return winJobId + 1000; }
    std::uint64_t total_ms() const { return std::uint64_t{pages} * pageMs; }
    std::uint32_t pages_done() const;
};

// "\\server\printer" → "printer"; any other name unchanged.
std::string local_printer_name(std::string_view printer);

// Parses "BITS@PAGE" (BITS decimal or 0x-hex, PAGE from 1).
std::optional<WaitRule> parse_wait(std::string_view text);

// Runs `change` on the current, advanced jobs under the lock and saves what it leaves. Jobs
// that finished (or were deleted) leave the list and the spooler queue afterwards.
void update_jobs(const std::function<void(std::vector<Job>&)>& change);
// The current jobs, advanced to now.
std::vector<Job> current_jobs();

// Queues a job on `printer` (spooler name) and in the model; answers the spooler job id or 0.
std::uint32_t add_job(const std::string& printer, Job job, std::string& error);

}  // namespace vqr::sim::progress
