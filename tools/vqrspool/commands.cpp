/*
 * Runs the vqrspool subcommands against the spool database. run_command finds the command in
 * kCommands, builds Args from the words with that command's positional count and option names,
 * opens the spooler and calls the handler. Handlers raise a Failure through check when the spooler
 * refuses a request, and a UsageError when input cannot be parsed. run_command turns a UsageError
 * into status 2 with the usage text, a Failure into status 1 with a description of the error code,
 * and success into 0.
 */
#include "tools/vqrspool/commands.h"

#include <limits>
#include <memory>
#include <string_view>

#include "platform/core/format.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "tools/vqrspool/options.h"

namespace vqr::tools::vqrspool {

using namespace vqr::platform;
namespace {

using namespace vqr::platform::spool;

// A refusal of the spooler, with what the tool was doing.
struct Failure {
    // Names what the tool was working on, such as printer "A", and is printed before the error
    // text.
    std::string what;
    long error;
};

struct ErrorText {
    long error;
    const char* text;
};

// Known spooler error codes and the text shown for each. Codes not listed show as "failed", and
// the number is always printed as well.
constexpr ErrorText kErrorTexts[] = {
    {ERROR_FILE_NOT_FOUND, "no such printer data value"},
    {ERROR_INVALID_PARAMETER, "no such job, or an invalid value"},
    {ERROR_GEN_FAILURE, "the spool database failed"},
    {ERROR_INVALID_PRINTER_NAME, "no such printer, or an invalid printer name"},
    {ERROR_PRINTER_ALREADY_EXISTS, "a printer of that name exists"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "no such driver"},
    {ERROR_PRINTER_DRIVER_ALREADY_INSTALLED, "a driver of that name is installed"},
    {ERROR_PRINTER_DRIVER_IN_USE, "a printer uses the driver"},
};

const char* error_text(long error) {
    for (const auto& e : kErrorTexts) {
        if (e.error == error) return e.text;
    }
    return "failed";
}

// Any result other than ERROR_SUCCESS aborts the command with a Failure that carries what and the
// code.
void check(long result, std::string what) {
    if (result != ERROR_SUCCESS) throw Failure{std::move(what), result};
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A failure to open is reported against the printer name.
PrinterHandle open_printer(Spooler& spooler, const std::string& name) {
    PrinterHandle handle;
    check(spooler.open_printer(name, handle), "printer " + in_quotes(name));
    return handle;
}

// A job id that parse_u32 rejects is a usage error with exit status 2, not a spooler failure.
std::uint32_t job_id(const std::string& text) {
    const auto id = parse_u32(text);
    if (!id) throw UsageError("job id " + in_quotes(text) + " is not a number");
    return *id;
}

std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) out += format("%02x", b);
    return out;
}

// Shows REG_DWORD in decimal, REG_SZ quoted, and any other type as its number followed by
// lower-case hex bytes.
std::string describe(const PrinterData& value) {
    switch (value.type) {
        case REG_DWORD:
            return format("REG_DWORD %u", reg::dword_from_bytes(value.bytes));
        case REG_SZ:
            return "REG_SZ " + in_quotes(reg::sz_from_bytes(value.bytes));
        default:
            return format("type %u %s", value.type, hex(value.bytes).c_str());
    }
}

using Out = std::FILE*;

void list_printers(Spooler& s, const Args&, Out out) {
    std::vector<PrinterInfo> printers;
    // Lists both local printers and connections, one name per line.
    check(s.enum_printers(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, printers), "printers");
    for (const auto& p : printers) std::fprintf(out, "%s\n", p.printerName.c_str());
}

void list_drivers(Spooler& s, const Args&, Out out) {
    std::vector<DriverInfo> drivers;
    check(s.enum_printer_drivers(2, drivers), "drivers");
    for (const auto& d : drivers) std::fprintf(out, "%s\n", d.name.c_str());
}

void list_jobs(Spooler& s, const Args& a, Out out) {
    const PrinterHandle printer = open_printer(s, a.positional(0));
    std::vector<JobInfo> jobs;
    // Enumerates from job 0 with the largest possible count, so the request sets no limit on the
    // number of jobs. Each output line is tab-separated, with the status in hex and the pages as
    // printed/total.
    check(printer.enum_jobs(0, std::numeric_limits<std::uint32_t>::max(), 2, jobs),
          "jobs of " + in_quotes(a.positional(0)));
    for (const auto& j : jobs) {
        std::fprintf(out, "%u\t0x%08X\t%u/%u\t%s\t%s\n", j.jobId, j.status, j.pagesPrinted, j.totalPages,
                     j.dataType.c_str(), j.document.c_str());
    }
}

// --path, --data-file and --config-file are required. The environment is set only when
// --environment is given.
void add_driver(Spooler& s, const Args& a, Out) {
    DriverInfo d;
    d.name = a.positional(0);
    d.driverPath = a.required("--path");
    d.dataFile = a.required("--data-file");
    d.configFile = a.required("--config-file");
    if (auto e = a.option("--environment")) d.environment = *e;
    check(s.add_printer_driver(d), "driver " + in_quotes(d.name));
}

void remove_driver(Spooler& s, const Args& a, Out) {
    check(s.delete_printer_driver(a.positional(0)), "driver " + in_quotes(a.positional(0)));
}

void add_printer(Spooler& s, const Args& a, Out) {
    PrinterInfo p;
    p.printerName = a.positional(0);
    p.driverName = a.required("--driver");
    p.portName = a.required("--port");
    if (auto share = a.option("--share")) p.shareName = *share;
    if (auto processor = a.option("--processor")) p.printProcessor = *processor;
    // Options that are not given leave the PrinterInfo fields as constructed.
    if (auto attributes = a.number("--attributes")) p.attributes = *attributes;
    check(s.add_printer(p), "printer " + in_quotes(p.printerName));
}

void remove_printer(Spooler& s, const Args& a, Out) {
    check(s.delete_printer(a.positional(0)), "printer " + in_quotes(a.positional(0)));
}

void set_data(Spooler& s, const Args& a, Out) {
    PrinterData value{a.positional(1), reg::REG_NONE, {}};
    const auto dword = a.number("--dword");
    const auto text = a.option("--string");
    // Exactly one of the two is needed; giving both or neither is a usage error.
    if (dword.has_value() == text.has_value()) throw UsageError("give either --dword or --string");
    if (dword) {
        value.type = REG_DWORD;
        value.bytes = reg::dword_bytes(*dword);
    } else {
        value.type = REG_SZ;
        // The text is stored as REG_SZ bytes through sz_bytes.
        value.bytes = reg::sz_bytes(*text);
    }
    check(s.set_printer_data(a.positional(0), value),
          "data " + in_quotes(value.name) + " of " + in_quotes(a.positional(0)));
}

void delete_data(Spooler& s, const Args& a, Out) {
    check(s.delete_printer_data(a.positional(0), a.positional(1)),
          "data " + in_quotes(a.positional(1)) + " of " + in_quotes(a.positional(0)));
}

void add_job(Spooler& s, const Args& a, Out out) {
    JobInfo job;
    job.document = a.required("--document");
    if (auto type = a.option("--datatype")) job.dataType = *type;
    if (auto pages = a.number("--pages")) job.totalPages = *pages;
    if (auto status = a.number("--status")) job.status = *status;
    std::uint32_t id = 0;
    check(s.add_job(a.positional(0), job, &id), "job on " + in_quotes(a.positional(0)));
    std::fprintf(out, "%u\n", id);
}

void set_job(Spooler& s, const Args& a, Out) {
    const auto status = a.number("--status");
    const auto printed = a.number("--printed");
    // Either option alone is enough. The one not given is passed to update_job as an empty
    // optional.
    if (!status && !printed) throw UsageError("give --status or --printed");
    check(s.update_job(a.positional(0), job_id(a.positional(1)), status, printed),
          "job " + a.positional(1) + " of " + in_quotes(a.positional(0)));
}

void cancel_job(Spooler& s, const Args& a, Out) {
    const PrinterHandle printer = open_printer(s, a.positional(0));
    // Unlike set-job, cancelling goes through an open printer handle and a job control code.
    check(printer.set_job(job_id(a.positional(1)), JOB_CONTROL_CANCEL),
          "job " + a.positional(1) + " of " + in_quotes(a.positional(0)));
}

void set_offline(Spooler& s, const Args& a, Out) {
    check(s.set_printer_offline(a.positional(0), true), "printer " + in_quotes(a.positional(0)));
}

void set_online(Spooler& s, const Args& a, Out) {
    check(s.set_printer_offline(a.positional(0), false), "printer " + in_quotes(a.positional(0)));
}

void show(Spooler& s, const Args& a, Out out) {
    const std::string& name = a.positional(0);
    // One handle serves all three queries. Every query runs before any output, so a failure in any
    // of them means nothing is printed.
    const PrinterHandle printer = open_printer(s, name);
    PrinterInfo p;
    check(printer.get_printer(p), "printer " + in_quotes(name));
    DriverInfo d;
    check(printer.get_printer_driver(3, d), "driver of " + in_quotes(name));
    std::vector<PrinterData> data;
    check(printer.enum_printer_data(data), "data of " + in_quotes(name));
    // Pointers into p and d, both alive until the function returns; the labels print in this fixed
    // order.
    const std::pair<const char*, const std::string*> texts[] = {
        {"Printer name", &p.printerName}, {"Server name", &p.serverName},       {"Share name", &p.shareName},
        {"Port name", &p.portName},       {"Driver name", &p.driverName},       {"Comment", &p.comment},
        {"Location", &p.location},        {"Print processor", &p.printProcessor}, {"Data type", &p.dataType},
        {"Parameters", &p.parameters},    {"Environment", &d.environment},      {"Driver path", &d.driverPath},
        {"Data file", &d.dataFile},       {"Config file", &d.configFile},       {"Help file", &d.helpFile},
    };
    for (const auto& [label, text] : texts) std::fprintf(out, "%s: %s\n", label, text->c_str());
    std::fprintf(out, "Attributes: 0x%08X\nPriority: %u\nStatus: 0x%08X\nJobs: %u\n", p.attributes, p.priority,
                 p.status, p.cJobs);
    // One line per printer data value, after the fixed fields.
    for (const auto& v : data) std::fprintf(out, "Data %s: %s\n", v.name.c_str(), describe(v).c_str());
}

// options is a space-separated list of the option names the command accepts, passed to Args
// unchanged.
struct Command {
    const char* name;
    std::size_t positionals;
    const char* options;
    void (*run)(Spooler&, const Args&, Out);
};

// run_command matches command names exactly and in this order.
constexpr Command kCommands[] = {
    {"printers", 0, "", list_printers},
    {"drivers", 0, "", list_drivers},
    {"jobs", 1, "", list_jobs},
    {"add-driver", 1, "--path --data-file --config-file --environment", add_driver},
    {"remove-driver", 1, "", remove_driver},
    {"add-printer", 1, "--driver --port --share --processor --attributes", add_printer},
    {"remove-printer", 1, "", remove_printer},
    {"set-data", 2, "--dword --string", set_data},
    {"delete-data", 2, "", delete_data},
    {"add-job", 1, "--document --datatype --pages --status", add_job},
    {"set-job", 2, "--status --printed", set_job},
    {"cancel-job", 2, "", cancel_job},
    {"offline", 1, "", set_offline},
    {"online", 1, "", set_online},
    {"show", 1, "", show},
};

}  // namespace

const char* usage() {
    return "usage: vqrspool [--root DIR] COMMAND ...\n"
           "  printers                       names of all printers\n"
           "  drivers                        names of all drivers\n"
           "  jobs PRINTER                   id, status, pages printed/total, data type, document\n"
           "  add-driver NAME --path P --data-file F --config-file C [--environment E]\n"
           "  remove-driver NAME\n"
           "  add-printer NAME --driver D --port P [--share S] [--processor winprint] [--attributes N]\n"
           "  remove-printer NAME\n"
           "  set-data PRINTER NAME (--dword N | --string S)\n"
           "  delete-data PRINTER NAME\n"
           "  add-job PRINTER --document DOC [--datatype TYPE] [--pages N] [--status N]   prints the job id\n"
           "  set-job PRINTER ID [--status N] [--printed N]\n"
           "  cancel-job PRINTER ID\n"
           "  offline PRINTER | online PRINTER\n"
           "  show PRINTER                   printer, driver and printer data\n"
           "Numbers are decimal or 0x-prefixed hexadecimal.\n";
}

// The spooler is opened only after the command is found and its Args are built, so errors raised
// while building Args come before the spooler is touched.
int run_command(const std::string& command, const std::vector<std::string>& words, std::FILE* out, std::FILE* err) {
    try {
        for (const auto& c : kCommands) {
            if (command != c.name) continue;
            const Args args(words, c.positionals, c.options);
            const auto spooler = spool::spooler();
            // A spooler that cannot be opened gives status 1 with its own message and no usage
            // text.
            if (!spooler) {
                std::fprintf(err, "vqrspool: cannot open the spool database\n");
                return 1;
            }
            c.run(*spooler, args, out);
            return 0;
        }
        // Reached only when no table entry matches.
        throw UsageError("unknown command " + in_quotes(command));
    } catch (const UsageError& e) {
        std::fprintf(err, "vqrspool: %s\n%s", e.what(), usage());
        return 2;
    } catch (const Failure& f) {
        // For example: vqrspool: printer "A": no such printer, or an invalid printer name (error
        // N).
        std::fprintf(err, "vqrspool: %s: %s (error %ld)\n", f.what.c_str(), error_text(f.error), f.error);
        return 1;
    }
}

}  // namespace vqr::tools::vqrspool
