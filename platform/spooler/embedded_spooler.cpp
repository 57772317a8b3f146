// The embedded spooler: printers, drivers, printer data and jobs in one SQLite file.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/spooler/host.h"
#include "platform/spooler/names.h"
#include "platform/spooler/spooler.h"
#include "platform/sqlite/database.h"

namespace vqr::platform::spool {
namespace {

using sql::Blob;
using sql::Database;
using sql::SqlError;
using sql::Statement;

constexpr int kFormat = 1;

// Names are found by their case-folded key and keep their own case in `name`. Dependent files are
// UTF-8 names each ended by a null; submitted times are the 16 bytes of a SYSTEMTIME.
constexpr const char* kSchema = R"(
CREATE TABLE drivers(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    folded TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    version INTEGER NOT NULL,
    environment TEXT NOT NULL,
    driver_path TEXT NOT NULL,
    data_file TEXT NOT NULL,
    config_file TEXT NOT NULL,
    help_file TEXT NOT NULL,
    dependent_files BLOB NOT NULL,
    monitor_name TEXT NOT NULL,
    default_data_type TEXT NOT NULL);
CREATE TABLE printers(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    folded TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    driver_id INTEGER NOT NULL REFERENCES drivers(id),
    share_name TEXT NOT NULL,
    port_name TEXT NOT NULL,
    comment TEXT NOT NULL,
    location TEXT NOT NULL,
    print_processor TEXT NOT NULL,
    data_type TEXT NOT NULL,
    parameters TEXT NOT NULL,
    attributes INTEGER NOT NULL,
    priority INTEGER NOT NULL,
    status INTEGER NOT NULL);
CREATE TABLE printer_data(
    printer_id INTEGER NOT NULL REFERENCES printers(id) ON DELETE CASCADE,
    folded TEXT NOT NULL,
    name TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(printer_id, folded));
CREATE TABLE jobs(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    printer_id INTEGER NOT NULL REFERENCES printers(id) ON DELETE CASCADE,
    machine_name TEXT NOT NULL,
    user_name TEXT NOT NULL,
    document TEXT NOT NULL,
    data_type TEXT NOT NULL,
    status INTEGER NOT NULL,
    priority INTEGER NOT NULL,
    total_pages INTEGER NOT NULL,
    pages_printed INTEGER NOT NULL,
    size INTEGER NOT NULL,
    submitted BLOB NOT NULL);
CREATE INDEX jobs_by_printer ON jobs(printer_id, id);
)";

// The trailing space lets a WHERE clause be appended. The column order matches the indices in
// read_printer, and the last column counts the printer's jobs.
constexpr const char* kSelectPrinter =
    "SELECT p.name, p.share_name, p.port_name, d.name, p.comment, p.location, p.print_processor, p.data_type, "
    "p.parameters, p.attributes, p.priority, p.status, (SELECT count(*) FROM jobs j WHERE j.printer_id = p.id) "
    "FROM printers p JOIN drivers d ON d.id = p.driver_id ";

// The column order matches the indices in read_driver.
constexpr const char* kSelectDriver =
    "SELECT version, name, environment, driver_path, data_file, config_file, help_file, dependent_files, "
    "monitor_name, default_data_type FROM drivers ";

// The column order matches read_job; the printer-level job fields come from the PrinterInfo
// instead.
constexpr const char* kSelectJob =
    "SELECT id, machine_name, user_name, document, data_type, status, priority, total_pages, pages_printed, size, "
    "submitted FROM jobs ";

// Each name is followed by one null; for example, {"a.dll", "b.ini"} becomes "a.dll\0b.ini\0", and
// an empty list gives an empty blob. valid_driver refuses empty names and embedded nulls, so
// unpack_files returns the same list.
std::string pack_files(const std::vector<std::string>& files) {
    std::string out;
    for (const auto& f : files) {
        out += f;
        out += '\0';
    }
    return out;
}

// The bytes are split at each null. A last name without a terminating null is still kept through
// the npos branch.
std::vector<std::string> unpack_files(std::string_view bytes) {
    std::vector<std::string> out;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\0');
        out.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return out;
}

// Eight 16-bit fields are written low byte first, 16 bytes in all, in the SYSTEMTIME field order.
std::string pack_time(const SystemTime& t) {
    std::string out;
    for (std::uint16_t v : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds}) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    return out;
}

SystemTime unpack_time(std::string_view bytes) {
    std::uint16_t v[8] = {};
    // In a blob shorter than 16 bytes the missing fields stay zero, and any extra bytes are
    // ignored.
    for (std::size_t i = 0; i < 8 && 2 * i + 1 < bytes.size(); ++i) {
        v[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return SystemTime{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

PrinterInfo read_printer(const Statement& s) {
    PrinterInfo p;
    p.printerName = s.column_text(0);
    // The server name is not stored; it is derived from the printer name on every read.
    p.serverName = detail::server_of(p.printerName);
    p.shareName = s.column_text(1);
    p.portName = s.column_text(2);
    p.driverName = s.column_text(3);
    p.comment = s.column_text(4);
    p.location = s.column_text(5);
    p.printProcessor = s.column_text(6);
    p.dataType = s.column_text(7);
    p.parameters = s.column_text(8);
    p.attributes = s.column_u32(9);
    p.priority = s.column_u32(10);
    p.status = s.column_u32(11);
    // cJobs is the job count from the correlated subquery in kSelectPrinter.
    p.cJobs = s.column_u32(12);
    return p;
}

DriverInfo read_driver(const Statement& s) {
    DriverInfo d;
    d.version = s.column_u32(0);
    d.name = s.column_text(1);
    d.environment = s.column_text(2);
    d.driverPath = s.column_text(3);
    d.dataFile = s.column_text(4);
    d.configFile = s.column_text(5);
    d.helpFile = s.column_text(6);
    d.dependentFiles = unpack_files(s.column_blob(7));
    d.monitorName = s.column_text(8);
    d.defaultDataType = s.column_text(9);
    return d;
}

// `position` is the job's 1-based place in the printer's queue and is supplied by the caller.
JobInfo read_job(const Statement& s, const PrinterInfo& printer, std::uint32_t position) {
    JobInfo j;
    j.jobId = s.column_u32(0);
    j.printerName = printer.printerName;
    j.machineName = s.column_text(1);
    j.userName = s.column_text(2);
    // The notify name is always the submitting user.
    j.notifyName = j.userName;
    j.document = s.column_text(3);
    j.dataType = s.column_text(4);
    j.printProcessor = printer.printProcessor;
    j.parameters = printer.parameters;
    j.driverName = printer.driverName;
    j.status = s.column_u32(5);
    j.priority = s.column_u32(6);
    j.position = position;
    j.totalPages = s.column_u32(7);
    j.pagesPrinted = s.column_u32(8);
    j.size = s.column_u32(9);
    j.submitted = unpack_time(s.column_blob(10));
    return j;
}

// The id of the printer with that name, 0 when there is none.
std::int64_t find_printer(sqlite3* db, std::string_view name) {
    // The lookup uses the folded key written at insert, so a name matches whatever the case of the
    // stored name.
    Statement s(db, "SELECT id FROM printers WHERE folded = ?1");
    s.bind(fold_string(name));
    return s.step() ? s.column_int(0) : 0;
}

std::int64_t find_driver(sqlite3* db, std::string_view name) {
    Statement s(db, "SELECT id FROM drivers WHERE folded = ?1");
    s.bind(fold_string(name));
    return s.step() ? s.column_int(0) : 0;
}

long load_printer(sqlite3* db, std::int64_t id, PrinterInfo& out) {
    Statement s(db, std::string(kSelectPrinter) + "WHERE p.id = ?1");
    s.bind(id);
    // A row id that has vanished reports ERROR_INVALID_PRINTER_NAME, which is how a handle to a
    // deleted printer fails.
    if (!s.step()) return ERROR_INVALID_PRINTER_NAME;
    out = read_printer(s);
    return ERROR_SUCCESS;
}

// The job's status, or nullopt when the printer holds no such job.
std::optional<std::uint32_t> job_status(sqlite3* db, std::int64_t printerId, std::uint32_t jobId) {
    Statement s(db, "SELECT status FROM jobs WHERE id = ?1 AND printer_id = ?2");
    // Filtering on printer_id as well keeps a job of another printer from being found.
    s.bind(static_cast<std::int64_t>(jobId), printerId);
    if (!s.step()) return std::nullopt;
    return s.column_u32(0);
}

// REG_DWORD values must be exactly 4 bytes and the string types a whole number of 2-byte units.
// REG_BINARY may have any length, and every other type is refused.
bool valid_data(const PrinterData& value) {
    if (!detail::valid_plain_name(value.name)) return false;
    switch (value.type) {
    case REG_DWORD:
        return value.bytes.size() == 4;
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
        return value.bytes.size() % 2 == 0;
    case REG_BINARY:
        return true;
    default:
        return false;
    }
}

// A driver needs a valid name and an environment. The dependent-file check keeps the
// null-separated blob unambiguous.
bool valid_driver(const DriverInfo& d) {
    if (!detail::valid_plain_name(d.name) || d.environment.empty()) return false;
    for (const auto& f : d.dependentFiles) {
        if (f.empty() || f.find('\0') != std::string::npos) return false;
    }
    return true;
}

// An open printer handle holds only the shared Database and the printer's row id. Every call reads
// the row again, so a printer deleted after opening fails with ERROR_INVALID_PRINTER_NAME instead
// of returning stale data.
class EmbeddedPrinter final : public OpenPrinter {
public:
    EmbeddedPrinter(std::shared_ptr<Database> db, std::int64_t id) : db_(std::move(db)), id_(id) {}

    long info(PrinterInfo& out) const override {
        return db_->read([&](sqlite3* db) -> long { return load_printer(db, id_, out); });
    }

    long driver(DriverInfo& out) const override {
        return db_->read([&](sqlite3* db) -> long {
            // The driver is reached through the printer row, so a deleted printer yields no row.
            Statement s(db, std::string(kSelectDriver) + "WHERE id = (SELECT driver_id FROM printers WHERE id = ?1)");
            s.bind(id_);
            if (!s.step()) return ERROR_INVALID_PRINTER_NAME;
            out = read_driver(s);
            return ERROR_SUCCESS;
        });
    }

    long data(std::string_view name, PrinterData& out) const override {
        return db_->read([&](sqlite3* db) -> long {
            // Checking the printer first separates a vanished printer from a missing value, which
            // gives ERROR_FILE_NOT_FOUND.
            if (!printer_exists(db)) return ERROR_INVALID_PRINTER_NAME;
            Statement s(db, "SELECT name, type, data FROM printer_data WHERE printer_id = ?1 AND folded = ?2");
            s.bind(id_, fold_string(name));
            if (!s.step()) return ERROR_FILE_NOT_FOUND;
            out = PrinterData{s.column_text(0), s.column_u32(1), s.column_blob(2)};
            return ERROR_SUCCESS;
        });
    }

    long all_data(std::vector<PrinterData>& out) const override {
        return db_->read([&](sqlite3* db) -> long {
            if (!printer_exists(db)) return ERROR_INVALID_PRINTER_NAME;
            // The values come out in folded-key order, so the order ignores case.
            Statement s(db, "SELECT name, type, data FROM printer_data WHERE printer_id = ?1 ORDER BY folded");
            s.bind(id_);
            out.clear();
            while (s.step()) out.push_back(PrinterData{s.column_text(0), s.column_u32(1), s.column_blob(2)});
            return ERROR_SUCCESS;
        });
    }

    long jobs(std::vector<JobInfo>& out) const override {
        return db_->read([&](sqlite3* db) -> long {
            PrinterInfo printer;
            // The printer is loaded first because its name, processor, parameters and driver are
            // copied into every job, and so that a deleted printer fails.
            if (const long r = load_printer(db, id_, printer); r != ERROR_SUCCESS) return r;
            Statement s(db, std::string(kSelectJob) + "WHERE printer_id = ?1 ORDER BY id");
            s.bind(id_);
            out.clear();
            while (s.step()) out.push_back(read_job(s, printer, static_cast<std::uint32_t>(out.size() + 1)));
            return ERROR_SUCCESS;
        });
    }

    long job(std::uint32_t jobId, JobInfo& out) const override {
        return db_->read([&](sqlite3* db) -> long {
            PrinterInfo printer;
            if (const long r = load_printer(db, id_, printer); r != ERROR_SUCCESS) return r;
            Statement s(db, std::string(kSelectJob) + "WHERE id = ?1 AND printer_id = ?2");
            s.bind(static_cast<std::int64_t>(jobId), id_);
            if (!s.step()) return ERROR_INVALID_PARAMETER;
            // The position is the number of this printer's jobs with an id up to jobId; for
            // example, with jobs 4, 9 and 12, job 9 is at 2. This matches the numbering in jobs().
            Statement position(db, "SELECT count(*) FROM jobs WHERE printer_id = ?1 AND id <= ?2");
            position.bind(id_, static_cast<std::int64_t>(jobId));
            // count(*) always yields one row, so the step's result is not checked.
            position.step();
            out = read_job(s, printer, position.column_u32(0));
            return ERROR_SUCCESS;
        });
    }

    long control_job(std::uint32_t jobId, std::uint32_t command) const override {
        // The status read and the change run in one write transaction, so both see the same row.
        return db_->write([&](sqlite3* db) -> long {
            if (!printer_exists(db)) return ERROR_INVALID_PRINTER_NAME;
            const auto status = job_status(db, id_, jobId);
            if (!status) return ERROR_INVALID_PARAMETER;
            const auto set = [&](std::uint32_t newStatus, const char* extra) -> long {
                // `extra` adds more SET clauses. Filtering on id alone is enough because
                // job_status has already shown the job belongs to this printer within this
                // transaction.
                Statement s(db, std::string("UPDATE jobs SET status = ?2") + extra + " WHERE id = ?1");
                s.bind(static_cast<std::int64_t>(jobId), newStatus);
                s.run();
                return ERROR_SUCCESS;
            };
            switch (command) {
            case JOB_CONTROL_CANCEL:
            case JOB_CONTROL_DELETE:
                // A job that is printing is only marked DELETING; any other job's row is removed
                // at once.
                if (*status & JOB_STATUS_PRINTING) return set(*status | JOB_STATUS_DELETING, "");
                Statement(db, "DELETE FROM jobs WHERE id = ?1").bind(static_cast<std::int64_t>(jobId)).run();
                return ERROR_SUCCESS;
            case JOB_CONTROL_PAUSE:
                return set(*status | JOB_STATUS_PAUSED, "");
            case JOB_CONTROL_RESUME:
                // Resuming clears just the PAUSED bit and leaves the others.
                return set(*status & ~JOB_STATUS_PAUSED, "");
            case JOB_CONTROL_RESTART:
                // Restarting sets the RESTART bit and resets the printed page count to 0.
                return set(*status | JOB_STATUS_RESTART, ", pages_printed = 0");
            default:
                return ERROR_INVALID_PARAMETER;
            }
        });
    }

private:
    bool printer_exists(sqlite3* db) const {
        Statement s(db, "SELECT 1 FROM printers WHERE id = ?1");
        s.bind(id_);
        return s.step();
    }

    std::shared_ptr<Database> db_;
    std::int64_t id_;
};

class EmbeddedSpooler final : public Spooler {
public:
    // Spool files live in a "jobs" folder beside the database file. ERROR_GEN_FAILURE is given to
    // Database as both failure results.
    explicit EmbeddedSpooler(const std::filesystem::path& file)
        : jobFolder_(file.parent_path() / "jobs"),
          db_(std::make_shared<Database>(file, sql::Schema{kSchema, kFormat},
                                         sql::FailureResults{ERROR_GEN_FAILURE, ERROR_GEN_FAILURE})) {}

    long add_printer_driver(const DriverInfo& d) override {
        // Validation happens before any transaction is opened.
        if (!valid_driver(d)) return ERROR_INVALID_PARAMETER;
        return db_->write([&](sqlite3* db) -> long {
            // The duplicate check uses the folded name, so names differing only in case collide.
            if (find_driver(db, d.name) != 0) return ERROR_PRINTER_DRIVER_ALREADY_INSTALLED;
            Statement(db,
                      "INSERT INTO drivers(folded, name, version, environment, driver_path, data_file, config_file, "
                      "help_file, dependent_files, monitor_name, default_data_type) "
                      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
                .bind(fold_string(d.name), d.name, d.version, d.environment, d.driverPath, d.dataFile, d.configFile,
                      d.helpFile, Blob{pack_files(d.dependentFiles)}, d.monitorName, d.defaultDataType)
                .run();
            return ERROR_SUCCESS;
        });
    }

    long delete_printer_driver(std::string_view name) override {
        return db_->write([&](sqlite3* db) -> long {
            const std::int64_t id = find_driver(db, name);
            if (id == 0) return ERROR_UNKNOWN_PRINTER_DRIVER;
            // A driver cannot be deleted while any printer row refers to it.
            Statement users(db, "SELECT 1 FROM printers WHERE driver_id = ?1");
            users.bind(id);
            if (users.step()) return ERROR_PRINTER_DRIVER_IN_USE;
            Statement(db, "DELETE FROM drivers WHERE id = ?1").bind(id).run();
            return ERROR_SUCCESS;
        });
    }

    long add_printer(const PrinterInfo& p) override {
        if (!detail::valid_printer_name(p.printerName)) return ERROR_INVALID_PRINTER_NAME;
        // A name with a server part is a connection: NETWORK is set and LOCAL cleared, and a local
        // name gets the reverse. do_enum_printers relies on these bits.
        const bool connection = !detail::server_of(p.printerName).empty();
        const std::uint32_t attributes = connection
                                             ? (p.attributes | PRINTER_ATTRIBUTE_NETWORK) & ~PRINTER_ATTRIBUTE_LOCAL
                                             : (p.attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
        return db_->write([&](sqlite3* db) -> long {
            // Printer names are unique by folded key.
            if (find_printer(db, p.printerName) != 0) return ERROR_PRINTER_ALREADY_EXISTS;
            const std::int64_t driver = find_driver(db, p.driverName);
            if (driver == 0) return ERROR_UNKNOWN_PRINTER_DRIVER;
            Statement(db,
                      "INSERT INTO printers(folded, name, driver_id, share_name, port_name, comment, location, "
                      "print_processor, data_type, parameters, attributes, priority, status) "
                      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
                .bind(fold_string(p.printerName), p.printerName, driver, p.shareName, p.portName, p.comment, p.location,
                      p.printProcessor, p.dataType, p.parameters, attributes, p.priority, p.status)
                .run();
            return ERROR_SUCCESS;
        });
    }

    long delete_printer(std::string_view name) override {
        // The schema declares ON DELETE CASCADE for the printer's data and job rows.
        return on_printer(name, [](sqlite3* db, std::int64_t id) -> long {
            Statement(db, "DELETE FROM printers WHERE id = ?1").bind(id).run();
            return ERROR_SUCCESS;
        });
    }

    long set_printer_data(std::string_view printer, const PrinterData& value) override {
        if (!valid_data(value)) return ERROR_INVALID_PARAMETER;
        return on_printer(printer, [&](sqlite3* db, std::int64_t id) -> long {
            // This is an upsert on the folded name. On a conflict the type and bytes are replaced,
            // but the stored name keeps the case it was first written with.
            Statement(db,
                      "INSERT INTO printer_data(printer_id, folded, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                      "ON CONFLICT(printer_id, folded) DO UPDATE SET type = excluded.type, data = excluded.data")
                .bind(id, fold_string(value.name), value.name, value.type, Blob{value.bytes})
                .run();
            return ERROR_SUCCESS;
        });
    }

    long delete_printer_data(std::string_view printer, std::string_view name) override {
        return on_printer(printer, [&](sqlite3* db, std::int64_t id) -> long {
            Statement(db, "DELETE FROM printer_data WHERE printer_id = ?1 AND folded = ?2")
                .bind(id, fold_string(name))
                .run();
            // changes() counts the rows this delete removed; 0 means the printer had no such
            // value.
            return sql::changes(db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
    }

    long set_printer_offline(std::string_view printer, bool offline) override {
        return on_printer(printer, [&](sqlite3* db, std::int64_t id) -> long {
            // Only the WORK_OFFLINE bit changes; the other attribute bits stay.
            Statement(db, offline ? "UPDATE printers SET attributes = attributes | ?2 WHERE id = ?1"
                                  : "UPDATE printers SET attributes = attributes & ~?2 WHERE id = ?1")
                .bind(id, PRINTER_ATTRIBUTE_WORK_OFFLINE)
                .run();
            return ERROR_SUCCESS;
        });
    }

    long set_printer_status(std::string_view printer, std::uint32_t status) override {
        return on_printer(printer, [&](sqlite3* db, std::int64_t id) -> long {
            Statement(db, "UPDATE printers SET status = ?2 WHERE id = ?1").bind(id, status).run();
            return ERROR_SUCCESS;
        });
    }

    long add_job(std::string_view printer, const JobInfo& job, std::uint32_t* jobId) override {
        // An empty machine or user name is replaced by this process's own before the transaction
        // starts.
        const std::string machine = job.machineName.empty() ? detail::machine_name() : job.machineName;
        const std::string user = job.userName.empty() ? detail::user_name() : job.userName;
        return on_printer(printer, [&](sqlite3* db, std::int64_t id) -> long {
            // Selecting from the printer row lets an empty data type take the printer's own
            // data_type. pages_printed starts at 0, and submitted is the current UTC time.
            Statement(db,
                      "INSERT INTO jobs(printer_id, machine_name, user_name, document, data_type, status, priority, "
                      "total_pages, pages_printed, size, submitted) "
                      "SELECT ?1, ?2, ?3, ?4, CASE WHEN ?5 = '' THEN data_type ELSE ?5 END, ?6, ?7, ?8, 0, ?9, ?10 "
                      "FROM printers WHERE id = ?1")
                .bind(id, machine, user, job.document, job.dataType, job.status, job.priority, job.totalPages, job.size,
                      Blob{pack_time(system_time_utc())})
                .run();
            const std::int64_t newId = sql::last_insert_id(db);
            // Job ids are 32-bit numbers to every caller.
            if (newId > std::numeric_limits<std::uint32_t>::max()) throw SqlError("job ids exhausted");
            if (jobId) *jobId = static_cast<std::uint32_t>(newId);
            return ERROR_SUCCESS;
        });
    }

    long update_job(std::string_view printer, std::uint32_t jobId, std::optional<std::uint32_t> status,
                    std::optional<std::uint32_t> pagesPrinted) override {
        return on_printer(printer, [&](sqlite3* db, std::int64_t id) -> long {
            // The deletion marks are the spooler's own: a printer reporting its progress keeps them.
            Statement(db,
                      "UPDATE jobs SET status = coalesce(?3 | (status & ?5), status), "
                      "pages_printed = coalesce(?4, pages_printed) WHERE id = ?1 AND printer_id = ?2")
                .bind(static_cast<std::int64_t>(jobId), id, status, pagesPrinted,
                      static_cast<std::int64_t>(JOB_STATUS_DELETING | JOB_STATUS_DELETED))
                .run();
            // No matching row, which includes a job of another printer, gives
            // ERROR_INVALID_PARAMETER.
            return sql::changes(db) > 0 ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
        });
    }

    long remove_job(std::string_view printer, std::uint32_t jobId) override {
        const long result = on_printer(printer, [&](sqlite3* db, std::int64_t id) -> long {
            Statement(db, "DELETE FROM jobs WHERE id = ?1 AND printer_id = ?2")
                .bind(static_cast<std::int64_t>(jobId), id)
                .run();
            return sql::changes(db) > 0 ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
        });
        // The spool file is deleted only after the row is gone, and the file deletion's own result
        // is not checked.
        if (result == ERROR_SUCCESS) delete_file(spool_path(jobId));
        return result;
    }

    long print_document(std::string_view printer, const JobInfo& job, std::string_view data,
                        std::uint32_t* jobId) override {
        JobInfo queued = job;
        // The size is capped at the 32-bit maximum, because the job size field is 32-bit.
        queued.size =
            static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), std::numeric_limits<std::uint32_t>::max()));
        std::uint32_t id = 0;
        // The row is added first, since its id names the spool file.
        if (const long result = add_job(printer, queued, &id); result != ERROR_SUCCESS) return result;
        // A job id the queue used before may have left a file of a job that crashed out: it is replaced.
        std::error_code ec;
        // A failure to create the folder is not reported here; it shows up when write_file fails.
        std::filesystem::create_directories(jobFolder_, ec);
        if (!write_file(spool_path(id), data)) {
            // The job row is removed in a separate transaction, so no job stays without its data.
            remove_job(printer, id);
            return ERROR_GEN_FAILURE;
        }
        if (jobId) *jobId = id;
        return ERROR_SUCCESS;
    }

    std::filesystem::path spool_file(std::uint32_t jobId) const override {
        const std::filesystem::path path = spool_path(jobId);
        std::error_code ec;
        // An empty path means no regular file exists, and the error_code form keeps this from
        // throwing.
        return std::filesystem::is_regular_file(path, ec) ? path : std::filesystem::path();
    }

protected:
    // The id is looked up once; the handle then works by that id alone.
    long do_open_printer(std::string_view name, std::unique_ptr<OpenPrinter>& out) override {
        std::int64_t id = 0;
        const long result = db_->read([&](sqlite3* db) -> long {
            id = find_printer(db, name);
            return id != 0 ? ERROR_SUCCESS : ERROR_INVALID_PRINTER_NAME;
        });
        if (result == ERROR_SUCCESS) out = std::make_unique<EmbeddedPrinter>(db_, id);
        return result;
    }

    long do_enum_printers(std::uint32_t flags, std::vector<PrinterInfo>& out) override {
        // With neither flag, `kinds` is 0 and the query below matches no printer.
        std::uint32_t kinds = 0;
        if (flags & PRINTER_ENUM_LOCAL) kinds |= PRINTER_ATTRIBUTE_LOCAL;
        if (flags & PRINTER_ENUM_CONNECTIONS) kinds |= PRINTER_ATTRIBUTE_NETWORK;
        return db_->read([&](sqlite3* db) -> long {
            Statement s(db, std::string(kSelectPrinter) + "WHERE (p.attributes & ?1) != 0 ORDER BY p.folded");
            s.bind(kinds);
            out.clear();
            while (s.step()) out.push_back(read_printer(s));
            return ERROR_SUCCESS;
        });
    }

    long do_enum_drivers(std::vector<DriverInfo>& out) override {
        return db_->read([&](sqlite3* db) -> long {
            Statement s(db, std::string(kSelectDriver) + "ORDER BY folded");
            out.clear();
            while (s.step()) out.push_back(read_driver(s));
            return ERROR_SUCCESS;
        });
    }

private:
    // For example, job 17 maps to "jobs/17.spl".
    std::filesystem::path spool_path(std::uint32_t jobId) const {
        return jobFolder_ / (std::to_string(jobId) + ".spl");
    }

    // Runs `body` in a write transaction on the named printer's id.
    template <class Body>
    long on_printer(std::string_view name, Body body) {
        // The lookup and `body` share one write transaction, so the printer cannot vanish between
        // them.
        return db_->write([&](sqlite3* db) -> long {
            const std::int64_t id = find_printer(db, name);
            return id != 0 ? body(db, id) : ERROR_INVALID_PRINTER_NAME;
        });
    }

    std::filesystem::path jobFolder_;  // the spool files, "<id>.spl"
    std::shared_ptr<Database> db_;
};

}  // namespace

// Each call creates a new spooler with its own Database on `file`.
std::shared_ptr<Spooler> open_embedded_spooler(const std::filesystem::path& file) {
    return std::make_shared<EmbeddedSpooler>(file);
}

}  // namespace vqr::platform::spool
