/*
 * Runs the job subcommand, where args[0] is the printer and args[1] the action. add parses option
 * pairs into a Job, spools it through add_job and starts the job monitor. list, cancel and wait
 * read or edit the shared job list through current_jobs and update_jobs. The exit status is 2 for
 * bad usage, 1 when the action fails or finds no job, and 0 otherwise.
 */
#include "sim/progress/job_command.h"

#include <charconv>

#include "sim/progress/job_model.h"
#include "sim/progress/jobmon.h"

namespace vqr::sim::progress {
namespace {

constexpr const char* kUsage =
    "usage: vqrsim job PRINTER add --pages N [--document NAME] [--datatype RAW|\"NT EMF 1.008\"]\n"
    "                              [--wait BITS@PAGE]... [--page-ms MS]\n"
    "       vqrsim job PRINTER list\n"
    "       vqrsim job PRINTER cancel JOBID\n"
    "       vqrsim job PRINTER wait JOBID BITS|clear   raise wait reasons now (the job stands until\n"
    "                                                  they are acknowledged), or clear them\n";

bool number(const std::string& text, std::uint32_t& out) {
    // Accepts only unsigned decimal that fills the whole text; a value above the 32-bit range
    // fails.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

int add(const std::string& printer, const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Job job;
    job.document = "Document";
    job.pages = 0;
    // Options come in name/value pairs after "PRINTER add", so index 2 starts the first pair. A
    // name in last place has no value.
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            std::fprintf(err, "vqrsim job: %s needs a value\n", args[i].c_str());
            return 2;
        }
        const std::string& value = args[i + 1];
        bool ok = true;
        if (args[i] == "--pages") ok = number(value, job.pages) && job.pages > 0;
        else if (args[i] == "--document") job.document = value;
        else if (args[i] == "--datatype") job.dataType = value;
        else if (args[i] == "--page-ms") ok = number(value, job.pageMs) && job.pageMs > 0;
        else if (args[i] == "--wait") {
            const auto rule = parse_wait(value);
            ok = rule.has_value();
            if (ok) job.waits.push_back(*rule);
        } else ok = false;
        if (!ok) {
            std::fprintf(err, "vqrsim job: bad option %s %s\n%s", args[i].c_str(), value.c_str(), kUsage);
            return 2;
        }
    }
    // pages stays 0 unless --pages was given, because that option refuses 0.
    if (job.pages == 0) {
        std::fprintf(err, "vqrsim job: --pages is required\n%s", kUsage);
        return 2;
    }
    std::string error;
    const std::uint32_t id = add_job(printer, std::move(job), error);
    if (id == 0) {
        std::fprintf(err, "vqrsim job: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "%u\n", id);
    // The id is printed before the monitor starts, so if the start fails the job is still spooled
    // and the status is 1.
    return start_jobmon(printer, err) ? 0 : 1;
}

}  // namespace

int job_main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (args.size() < 2) {
        std::fputs(kUsage, err);
        return 2;
    }
    const std::string& printer = args[0];
    if (args[1] == "add") return add(printer, args, out, err);
    if (args[1] == "list" && args.size() == 2) {
        const std::string name = local_printer_name(printer);
        for (const auto& j : current_jobs()) {
            // Jobs are listed by the printer's local name (\\server\name becomes name), compared
            // exactly.
            if (j.printer != name) continue;
            std::fprintf(out, "%u\t%s\t%s\tpage %u of %u\twait 0x%08x%s\n", j.winJobId, j.document.c_str(),
                         j.dataType.c_str(), j.pages_done(), j.pages, j.raised, j.paused ? "\tpaused" : "");
        }
        return 0;
    }
    std::uint32_t id = 0;
    if (args[1] == "cancel" && args.size() == 3 && number(args[2], id)) {
        bool found = false;
        // Marking the job deleted is enough: update_jobs then drops it from the list and removes
        // it from the spooler. If the lock cannot be taken, the callback does not run and the job
        // is reported missing.
        update_jobs([&](std::vector<Job>& jobs) {
            for (auto& j : jobs)
                if (j.winJobId == id && j.spoolPrinter == printer) found = j.deleted = true;
        });
        if (!found) std::fprintf(err, "vqrsim job: no job %u on %s\n", id, printer.c_str());
        return found ? 0 : 1;
    }
    if (args[1] == "wait" && args.size() == 4 && number(args[2], id)) {
        const bool clear = args[3] == "clear";
        // A page is appended so that parse_wait accepts the bits alone, and parse_wait refuses
        // zero bits. "clear" uses an empty rule only to pass this check.
        const auto rule = clear ? std::optional<WaitRule>(WaitRule{}) : parse_wait(args[3] + "@1");
        if (!rule || (!clear && rule->bits == 0)) {
            std::fprintf(err, "vqrsim job: bad wait bits %s\n%s", args[3].c_str(), kUsage);
            return 2;
        }
        bool found = false;
        update_jobs([&](std::vector<Job>& jobs) {
            for (auto& j : jobs) {
                if (j.winJobId != id || j.spoolPrinter != printer) continue;
                found = true;
                // Raised bits hold the job where it stands until they are cleared. clear resets
                // them all, so printing resumes at the next update.
                j.raised = clear ? 0 : j.raised | rule->bits;
            }
        });
        if (!found) std::fprintf(err, "vqrsim job: no job %u on %s\n", id, printer.c_str());
        return found ? 0 : 1;
    }
    std::fputs(kUsage, err);
    return 2;
}

}  // namespace vqr::sim::progress
