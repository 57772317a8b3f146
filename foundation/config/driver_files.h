#pragma once
// Where a printer driver's files are, as the spooler records them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/spooler/spooler.h"

namespace vqr {

class TraceScope;

struct DriverFiles {
    std::string m_strName;       // the driver's name
    std::string m_strDriverDir;  // the driver file's path up to its last "/" (empty when it has none)
    std::string m_strDataFile;   // the data file, joined to the driver directory when it has no "/"
};

// The printer's driver (driver information level 3, or 2 when asked: its files are in both);
// nullopt when the printer cannot be opened.
std::optional<DriverFiles> GetPrinterDriverFiles(std::string_view strPrinter, std::uint32_t dwLevel = 3);
// The first installed driver with that name: exact when bIgnoreCase is false, else ignoring case.
std::optional<DriverFiles> GetInstalledDriverFiles(std::string_view strDriver, bool bIgnoreCase);

// The spooler's printer information (level 2); nullopt when the printer cannot be opened or read.
std::optional<platform::spool::PrinterInfo> GetPrinterInfo(std::string_view strPrinter);
// The printer's driver name from the spooler (printer information level 2); empty when unknown.
std::string GetPrinterDriverName(std::string_view strPrinter);

// What the name given to a driver lookup is.
inline constexpr int PARAM_TYPE_PRINTERNAME = 1;
inline constexpr int PARAM_TYPE_DRIVERNAME = 2;
// The driver a name stands for: the name itself for PARAM_TYPE_DRIVERNAME, else the driver of the
// printer of that name (empty when unknown). Traces which kind the name was.
std::string DriverNameOf(const TraceScope& scope, std::string_view strName, int iKind);

// Reads `key` (up to `nMaxChars` characters) from the data file's section
// "User Mode Printer Driver Information"; empty when missing.
std::string ReadDriverDataValue(const DriverFiles& files, std::string_view strKey, std::size_t nMaxChars = 64);

// True when `name` can be joined to a directory without leaving it: not empty, no "/", no NUL,
// not "." or "..".
bool IsPlainFileName(std::string_view strName);

}  // namespace vqr
