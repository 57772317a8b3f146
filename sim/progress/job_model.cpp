/*
 * Simulates print progress for spooled jobs, kept as one tab-separated line per job in a file
 * under the sim root. All reads and writes of that file go through update_jobs, which works under
 * an exclusive flock. It loads the list, adopts newly spooled documents and advances each
 * printer's first job by the time passed, then applies the caller's change. Last, it drops
 * finished or spooler-deleted jobs, reports the rest to the spooler and writes the file back.
 * current_jobs and add_job are wrappers around it.
 */
#include "sim/progress/job_model.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <sstream>

#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/core/unique_fd.h"
#include "platform/spooler/spooler.h"

namespace vqr::sim::progress {

using namespace vqr::platform;
namespace {

namespace spool = platform::spool;

std::uint64_t now_ms() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

std::filesystem::path jobs_file() { return root_subdir("sim") / "progress_jobs"; }

template <class T>
bool parse_number(std::string_view text, T& out) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(sep);
        // This always yields at least one part, and a trailing separator yields an empty last
        // part: "a;b;" gives "a", "b" and "".
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string encode(const Job& j) {
    std::ostringstream o;
    // A line holds thirteen tab-ended fields, then the wait rules as "bits@page@state;" entries,
    // fourteen fields in all. paused and deleted share one flags field, as 1 and 2.
    o << j.winJobId << '\t' << j.printer << '\t' << j.spoolPrinter << '\t' << j.document << '\t' << j.dataType << '\t'
      << j.pages << '\t' << j.pageMs << '\t' << j.lastMs << '\t' << j.doneMs << '\t' << j.raised << '\t'
      << (j.paused ? 1 : 0) + (j.deleted ? 2 : 0) << '\t' << j.deleteReason << '\t' << j.commands << '\t';
    for (const auto& w : j.waits) o << w.bits << '@' << w.page << '@' << w.state << ';';
    o << '\n';
    return o.str();
}

std::optional<Job> decode(std::string_view line) {
    const auto f = split(line, '\t');
    // A malformed line is refused and the caller skips it. This includes the empty piece after the
    // final newline.
    if (f.size() != 14) return std::nullopt;
    Job j;
    int flags = 0;
    j.printer = f[1];
    j.spoolPrinter = f[2];
    j.document = f[3];
    j.dataType = f[4];
    if (!parse_number(f[0], j.winJobId) || !parse_number(f[5], j.pages) || !parse_number(f[6], j.pageMs) ||
        !parse_number(f[7], j.lastMs) || !parse_number(f[8], j.doneMs) || !parse_number(f[9], j.raised) ||
        !parse_number(f[10], flags) || !parse_number(f[11], j.deleteReason) || !parse_number(f[12], j.commands))
        return std::nullopt;
    j.paused = (flags & 1) != 0;
    j.deleted = (flags & 2) != 0;
    for (auto rule : split(f[13], ';')) {
        if (rule.empty()) continue;
        const auto p = split(rule, '@');
        WaitRule w;
        if (p.size() != 3 || !parse_number(p[0], w.bits) || !parse_number(p[1], w.page) || !parse_number(p[2], w.state))
            return std::nullopt;
        j.waits.push_back(w);
    }
    return j;
}

// Consumes the time since the last advance unless the job stands; stops at the next wait rule.
void advance(Job& j, std::uint64_t now) {
    // lastMs moves on even when the job stands or waits behind another job, so time spent standing
    // is never counted later.
    const std::uint64_t elapsed = now > j.lastMs ? now - j.lastMs : 0;
    j.lastMs = now;
    if (j.paused || j.raised != 0 || j.deleted) return;
    std::uint64_t done = std::min(j.doneMs + elapsed, j.total_ms());
    for (auto& w : j.waits) {
        // A rule for page p fires at the start of that page, (p - 1) × pageMs. With pageMs 1000, a
        // rule at page 3 fires at 2000. From doneMs 1500 with 1000 ms elapsed, done would reach
        // 2500 but is set back to 2000, the bits are raised and the job stands.
        const std::uint64_t at = std::uint64_t{w.page - 1} * j.pageMs;
        if (w.state != 0 || done < at) continue;
        done = std::max<std::uint64_t>(at, j.doneMs);
        w.state = 1;
        j.raised |= w.bits;
        // At most one rule fires per advance, and the next can only fire after the raised bits are
        // cleared.
        break;
    }
    j.doneMs = done;
}

// A job whose time is used up stays in the list while any bits are raised.
bool finished(const Job& j) { return j.deleted || (j.doneMs >= j.total_ms() && j.raised == 0); }

// A job the spooler deletes is dropped by the printer as well: whoever deleted it there, a
// printing job is marked deleting and leaves once the printer lets go.
bool deleted_in_spooler(spool::Spooler& s, const Job& j) {
    spool::PrinterHandle printer;
    // If the printer cannot be opened, the job is kept. If the spooler no longer knows the job, it
    // counts as deleted.
    if (s.open_printer(j.spoolPrinter, printer) != spool::ERROR_SUCCESS) return false;
    spool::JobInfo info;
    if (printer.get_job(j.winJobId, 1, info) != spool::ERROR_SUCCESS) return true;
    return (info.status & (spool::JOB_STATUS_DELETING | spool::JOB_STATUS_DELETED)) != 0;
}

// The spooler's view of a job: its pages printed, paused or printing.
void mirror(spool::Spooler& s, const Job& j) {
    const std::uint32_t status =
        j.paused ? spool::JOB_STATUS_PAUSED | spool::JOB_STATUS_PRINTING : spool::JOB_STATUS_PRINTING;
    s.update_job(j.spoolPrinter, j.winJobId, status, j.pages_done());
}

// Documents a program printed through the spooler (jobs with a spool file) that the printer has not
// taken yet join its jobs, printing their pages at the default page time.
void adopt_spooled_documents(spool::Spooler& s, std::vector<Job>& jobs, std::uint64_t now) {
    std::vector<spool::PrinterInfo> printers;
    if (s.enum_printers(spool::PRINTER_ENUM_LOCAL | spool::PRINTER_ENUM_CONNECTIONS, printers) != spool::ERROR_SUCCESS)
        return;
    for (const spool::PrinterInfo& p : printers) {
        spool::PrinterHandle printer;
        std::vector<spool::JobInfo> queued;
        if (s.open_printer(p.printerName, printer) != spool::ERROR_SUCCESS ||
            printer.enum_jobs(0, std::numeric_limits<std::uint32_t>::max(), 2, queued) != spool::ERROR_SUCCESS)
            continue;
        for (const spool::JobInfo& info : queued) {
            const bool known = std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) {
                return j.winJobId == info.jobId && equals_nocase(j.spoolPrinter, p.printerName);
            });
            // A queued job is new when no known job has its id on the same printer name, ignoring
            // case. Jobs without a spool file are skipped.
            if (known || s.spool_file(info.jobId).empty()) continue;
            Job job;
            job.winJobId = info.jobId;
            job.printer = local_printer_name(p.printerName);
            job.spoolPrinter = p.printerName;
            // The job list is tab-separated lines.
            job.document = info.document;
            std::replace_if(
                job.document.begin(), job.document.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
                ' ');
            job.dataType = info.dataType;
            job.pages = std::max<std::uint32_t>(info.totalPages, 1);
            job.lastMs = now;
            jobs.push_back(std::move(job));
        }
    }
}

}  // namespace

// Counts whole pages finished: with pageMs 1000 and doneMs 2500 the result is 2. A page time of
// zero counts every page as done.
std::uint32_t Job::pages_done() const { return pageMs == 0 ? pages : static_cast<std::uint32_t>(doneMs / pageMs); }

std::string local_printer_name(std::string_view printer) {
    // "\\server\Office" gives "Office". A name with no backslash after the server part is kept
    // whole.
    if (printer.starts_with("\\\\")) {
        const auto slash = printer.find('\\', 2);
        if (slash != std::string_view::npos) return std::string(printer.substr(slash + 1));
    }
    return std::string(printer);
}

std::optional<WaitRule> parse_wait(std::string_view text) {
    const auto p = split(text, '@');
    WaitRule w;
    // Both numbers must be nonzero: "0x4@2" gives bits 4 at page 2.
    if (p.size() != 2 || !parse_number(p[0], w.bits) || !parse_number(p[1], w.page) || w.bits == 0 || w.page == 0)
        return std::nullopt;
    return w;
}

void update_jobs(const std::function<void(std::vector<Job>&)>& change) {
    const auto file = jobs_file();
    UniqueFd lock(::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    // Without the lock nothing is read, changed or written, and change is not called.
    if (!lock || ::flock(lock.get(), LOCK_EX) != 0) return;
    std::vector<Job> jobs;
    const std::string stored = read_file(file).value_or("");
    for (auto line : split(stored, '\n'))
        if (auto j = decode(line)) jobs.push_back(std::move(*j));
    const std::uint64_t now = now_ms();
    auto spooler = spool::spooler();
    if (spooler) adopt_spooled_documents(*spooler, jobs, now);
    // A printer prints its jobs one after another, in queue order.
    std::vector<std::string> printing;
    // Only the first job of each printer, in list order, advances. Printer names are matched
    // ignoring case.
    for (auto& j : jobs) {
        const bool first = std::none_of(printing.begin(), printing.end(),
                                        [&](const std::string& p) { return equals_nocase(p, j.printer); });
        if (first) {
            printing.push_back(j.printer);
            advance(j, now);
        } else {
            j.lastMs = now;
        }
    }
    // change sees progress as of now. It runs before the spooler check, so a job it marks deleted
    // is removed in the same pass.
    change(jobs);
    if (spooler) {
        for (auto& j : jobs) j.deleted = j.deleted || deleted_in_spooler(*spooler, j);
    }
    std::string text;
    for (const auto& j : jobs) {
        // Finished jobs leave both the file and the spooler, and the remaining jobs have their
        // page count mirrored.
        if (finished(j)) {
            if (spooler) spooler->remove_job(j.spoolPrinter, j.winJobId);
            continue;
        }
        if (spooler) mirror(*spooler, j);
        text += encode(j);
    }
    write_file(file, text);
}

std::vector<Job> current_jobs() {
    std::vector<Job> out;
    // The copy is taken before update_jobs drops finished jobs, so they are filtered out here.
    update_jobs([&](std::vector<Job>& jobs) { out = jobs; });
    std::erase_if(out, finished);
    return out;
}

std::uint32_t add_job(const std::string& printer, Job job, std::string& error) {
    auto spooler = spool::spooler();
    if (!spooler) {
        error = "the spooler cannot be opened";
        return 0;
    }
    // These characters are refused because the job list stores one job per tab-separated line.
    if (job.document.find_first_of("\t\n\r") != std::string::npos) {
        error = "the document name may not hold tabs or line breaks";
        return 0;
    }
    spool::JobInfo info;
    info.document = job.document;
    info.dataType = job.dataType;
    info.totalPages = job.pages;
    info.status = spool::JOB_STATUS_PRINTING;
    std::uint32_t id = 0;
    if (const long rc = spooler->add_job(printer, info, &id); rc != 0) {
        error = "the spooler refused the job (error " + std::to_string(rc) + ")";
        return 0;
    }
    spool::PrinterHandle h;
    // Reads the job back so the stored data type is the one the spooler recorded. If the printer
    // cannot be opened, the given type stays.
    if (spooler->open_printer(printer, h) == 0) h.get_job(id, 2, info);
    job.winJobId = id;
    job.dataType = info.dataType;
    job.printer = local_printer_name(printer);
    job.spoolPrinter = printer;
    job.lastMs = now_ms();
    update_jobs([&](std::vector<Job>& jobs) { jobs.push_back(job); });
    return id;
}

}  // namespace vqr::sim::progress
