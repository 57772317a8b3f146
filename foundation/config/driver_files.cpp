/*
 * Reads where a printer driver's files are from the spooler and derives paths from them. The
 * spooler lookups either open the printer or enumerate the installed drivers, and each result
 * passes through FilesOf. FilesOf splits the driver directory from the driver path and places a
 * bare data file name in that directory. The driver name lookup, ReadDriverDataValue and
 * IsPlainFileName build on these to resolve a driver, read one value of its data file and check
 * names before they are joined to a directory.
 */
#include "foundation/config/driver_files.h"

#include <memory>
#include <vector>

#include "foundation/trace/trace_log.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "platform/spooler/spooler.h"

namespace vqr {

namespace {

using namespace platform::spool;

constexpr const char* DRIVER_INFO_SECTION = "User Mode Printer Driver Information";

// Example: driverPath "/usr/lib/drv/vqr.so" with dataFile "vqr.ini" gives m_strDriverDir
// "/usr/lib/drv" and m_strDataFile "/usr/lib/drv/vqr.ini"; a driver path without "/" leaves the
// directory empty and the data file as given.
DriverFiles FilesOf(const DriverInfo& info) {
    DriverFiles files;
    files.m_strName = info.name;
    const std::size_t nSlash = info.driverPath.rfind('/');
    if (nSlash != std::string::npos) files.m_strDriverDir = info.driverPath.substr(0, nSlash);
    // A bare data file name lives in the driver directory.
    if (info.dataFile.find('/') == std::string::npos && !files.m_strDriverDir.empty())
        files.m_strDataFile = files.m_strDriverDir + "/" + info.dataFile;
    else files.m_strDataFile = info.dataFile;
    return files;
}

}  // namespace

std::optional<DriverFiles> GetPrinterDriverFiles(std::string_view strPrinter, std::uint32_t dwLevel) {
    const std::shared_ptr<Spooler> pSpooler = spooler();
    PrinterHandle hPrinter;
    // An empty name returns before the spooler is asked; a missing spooler and a printer that will
    // not open both give nullopt.
    if (strPrinter.empty() || !pSpooler || pSpooler->open_printer(strPrinter, hPrinter) != ERROR_SUCCESS)
        return std::nullopt;
    DriverInfo info;
    if (hPrinter.get_printer_driver(dwLevel, info) != ERROR_SUCCESS) return std::nullopt;
    return FilesOf(info);
}

std::optional<DriverFiles> GetInstalledDriverFiles(std::string_view strDriver, bool bIgnoreCase) {
    const std::shared_ptr<Spooler> pSpooler = spooler();
    std::vector<DriverInfo> aDrivers;
    // Drivers are enumerated at level 3; an empty driver name returns nullopt without enumerating.
    if (strDriver.empty() || !pSpooler || pSpooler->enum_printer_drivers(3, aDrivers) != ERROR_SUCCESS)
        return std::nullopt;
    for (const DriverInfo& info : aDrivers) {
        // The first match in the spooler's order wins, so with bIgnoreCase two names differing
        // only in case resolve to whichever comes first.
        if (bIgnoreCase ? platform::equals_nocase(info.name, strDriver) : info.name == strDriver) return FilesOf(info);
    }
    return std::nullopt;
}

std::optional<PrinterInfo> GetPrinterInfo(std::string_view strPrinter) {
    const std::shared_ptr<Spooler> pSpooler = spooler();
    PrinterHandle hPrinter;
    PrinterInfo info;
    if (strPrinter.empty() || !pSpooler || pSpooler->open_printer(strPrinter, hPrinter) != ERROR_SUCCESS ||
        hPrinter.get_printer(info) != ERROR_SUCCESS)
        return std::nullopt;
    return info;
}

std::string GetPrinterDriverName(std::string_view strPrinter) {
    std::optional<PrinterInfo> info = GetPrinterInfo(strPrinter);
    // An unknown printer gives an empty string, which callers pass on as an empty driver name.
    return info ? std::move(info->driverName) : std::string();
}

std::string DriverNameOf(const TraceScope& scope, std::string_view strName, int iKind) {
    // Every kind other than PARAM_TYPE_DRIVERNAME, not only PARAM_TYPE_PRINTERNAME, is treated as
    // a printer name.
    if (iKind == PARAM_TYPE_DRIVERNAME) {
        TraceWrite(scope, "PARAM_TYPE_DRIVERNAME\n");
        return std::string(strName);
    }
    TraceWrite(scope, "PARAM_TYPE_PRINTERNAME\n");
    return GetPrinterDriverName(strName);
}

std::string ReadDriverDataValue(const DriverFiles& files, std::string_view strKey, std::size_t nMaxChars) {
    // A zero limit returns at once rather than handing the profile call a buffer it could not
    // terminate.
    if (files.m_strDataFile.empty() || nMaxChars == 0) return {};
    // The buffer call keeps the size rule: a longer value is cut to nMaxChars - 1 characters.
    std::u16string strBuffer(nMaxChars, u'\0');
    const std::string strKeyText(strKey);
    const std::uint32_t nLength =
        platform::profile::get_private_profile_string(DRIVER_INFO_SECTION, strKeyText.c_str(), "", strBuffer.data(),
                                                      static_cast<std::uint32_t>(nMaxChars), files.m_strDataFile);
    strBuffer.resize(nLength);
    return platform::utf16_to_utf8(strBuffer);
}

bool IsPlainFileName(std::string_view strName) {
    // The NUL check matters because a string_view can hold an embedded NUL that would cut the name
    // short once it is passed on as a C string.
    return !strName.empty() && strName != "." && strName != ".." && strName.find('/') == std::string_view::npos &&
           strName.find('\0') == std::string_view::npos;
}

}  // namespace vqr
