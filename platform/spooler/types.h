#pragma once
// What the print spooler answers about printers, drivers, printer data and jobs, with the
// Windows numbers callers compare against, and the byte sizes the Windows structures would need.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/registry/registry.h"

namespace vqr::platform::spool {

// Results (Windows' error numbers).
enum : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_INVALID_HANDLE = 6,
    ERROR_GEN_FAILURE = 31,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_LEVEL = 124,
    ERROR_PRINTER_DRIVER_ALREADY_INSTALLED = 1795,
    ERROR_UNKNOWN_PRINTER_DRIVER = 1797,
    ERROR_INVALID_PRINTER_NAME = 1801,
    ERROR_PRINTER_ALREADY_EXISTS = 1802,
    ERROR_PRINTER_DRIVER_IN_USE = 3001,
};

// Printer data value types are the registry's.
using reg::REG_BINARY;
using reg::REG_DWORD;
using reg::REG_EXPAND_SZ;
using reg::REG_MULTI_SZ;
using reg::REG_SZ;

// Printer attributes.
enum : std::uint32_t {
    PRINTER_ATTRIBUTE_QUEUED = 0x00000001,
    PRINTER_ATTRIBUTE_DIRECT = 0x00000002,
    PRINTER_ATTRIBUTE_DEFAULT = 0x00000004,
    PRINTER_ATTRIBUTE_SHARED = 0x00000008,
    PRINTER_ATTRIBUTE_NETWORK = 0x00000010,
    PRINTER_ATTRIBUTE_HIDDEN = 0x00000020,
    PRINTER_ATTRIBUTE_LOCAL = 0x00000040,
    PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400,
    PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800,
};

// Printer status bits.
enum : std::uint32_t {
    PRINTER_STATUS_PAUSED = 0x00000001,
    PRINTER_STATUS_ERROR = 0x00000002,
    PRINTER_STATUS_PAPER_JAM = 0x00000008,
    PRINTER_STATUS_PAPER_OUT = 0x00000010,
    PRINTER_STATUS_OFFLINE = 0x00000080,
    PRINTER_STATUS_BUSY = 0x00000200,
    PRINTER_STATUS_PRINTING = 0x00000400,
};

// Which printers an enumeration lists.
enum : std::uint32_t {
    PRINTER_ENUM_LOCAL = 0x00000002,
    PRINTER_ENUM_CONNECTIONS = 0x00000004,
};

// Job status bits.
enum : std::uint32_t {
    JOB_STATUS_PAUSED = 0x00000001,
    JOB_STATUS_ERROR = 0x00000002,
    JOB_STATUS_DELETING = 0x00000004,
    JOB_STATUS_SPOOLING = 0x00000008,
    JOB_STATUS_PRINTING = 0x00000010,
    JOB_STATUS_OFFLINE = 0x00000020,
    JOB_STATUS_PAPEROUT = 0x00000040,
    JOB_STATUS_PRINTED = 0x00000080,
    JOB_STATUS_DELETED = 0x00000100,
    JOB_STATUS_BLOCKED_DEVQ = 0x00000200,
    JOB_STATUS_USER_INTERVENTION = 0x00000400,
    JOB_STATUS_RESTART = 0x00000800,
    JOB_STATUS_COMPLETE = 0x00001000,
};

// Job commands.
enum : std::uint32_t {
    JOB_CONTROL_PAUSE = 1,
    JOB_CONTROL_RESUME = 2,
    JOB_CONTROL_CANCEL = 3,
    JOB_CONTROL_RESTART = 4,
    JOB_CONTROL_DELETE = 5,
};

inline constexpr const char* kDefaultEnvironment = "Windows NT x86";

// A printer, as information level 2 has it. Also the description given to add a printer: there
// `serverName` and `cJobs` are ignored (the server name follows from a "\\server\printer" name).
struct PrinterInfo {
    std::string serverName;  // "\\server" for a connected printer, empty for a local one
    std::string printerName;
    std::string shareName;
    std::string portName;
    std::string driverName;
    std::string comment;
    std::string location;
    std::string printProcessor = "winprint";
    std::string dataType = "RAW";
    std::string parameters;
    std::uint32_t attributes = 0;
    std::uint32_t priority = 1;
    std::uint32_t status = 0;
    std::uint32_t cJobs = 0;
};

// A printer driver, as information level 3 has it (level 2 is its first six fields).
struct DriverInfo {
    std::uint32_t version = 3;
    std::string name;
    std::string environment = kDefaultEnvironment;
    std::string driverPath;
    std::string dataFile;
    std::string configFile;
    std::string helpFile;
    std::vector<std::string> dependentFiles;
    std::string monitorName;
    std::string defaultDataType;
};

// One named printer data value: REG_SZ bytes are UTF-16LE with their terminator, REG_DWORD 4 bytes.
struct PrinterData {
    std::string name;
    std::uint32_t type = reg::REG_NONE;
    std::string bytes;
};

// A print job, as information level 2 has it (level 1 is a subset). Also the description given to
// add a job: there only machine, user, document, data type, status, priority, total pages and size
// count; an empty data type takes the printer's, empty machine and user names are this host and
// user. The notify name is the user's.
struct JobInfo {
    std::uint32_t jobId = 0;
    std::string printerName;
    std::string machineName;
    std::string userName;
    std::string document;
    std::string notifyName;
    std::string dataType;
    std::string printProcessor;
    std::string parameters;
    std::string driverName;
    std::uint32_t status = 0;
    std::uint32_t priority = 1;
    std::uint32_t position = 0;  // 1 for the first job in the printer's queue
    std::uint32_t totalPages = 0;
    std::uint32_t pagesPrinted = 0;
    std::uint32_t size = 0;
    SystemTime submitted{};  // UTC
};

// Bytes the 32-bit Windows structures would need for the record: the fixed part of the structure
// plus, for every non-empty string it points to, its UTF-16 units and terminator times two
// (empty strings are null pointers and take nothing); a multi-string list adds one more
// terminator. Fixed parts: PRINTER_INFO_2 84, DRIVER_INFO_2 24, DRIVER_INFO_3 40, JOB_INFO_1 64,
// JOB_INFO_2 104. An enumeration needs the sum over its records. Level 1 jobs count the printer,
// machine, user, document and data type strings; level 2 all strings of the record; driver level
// 2 the name, environment, driver path, data file and config file.
std::uint32_t printer_info_size(const PrinterInfo& printer);
// Levels 2 and 3; 0 for any other level.
std::uint32_t driver_info_size(const DriverInfo& driver, std::uint32_t level);
// Levels 1 and 2; 0 for any other level.
std::uint32_t job_info_size(const JobInfo& job, std::uint32_t level);

}  // namespace vqr::platform::spool
