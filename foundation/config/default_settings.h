#pragma once
// Making a printer's target key with its default settings: the status monitor library named by
// the profile value "PrnDll" is loaded and its export "PrSetRegDefaultValue" fills the key.
#include <string>
#include <string_view>

namespace vqr {

// Results of CallSetRegDefaultValue and EnsureTargetKey besides the export's own.
enum : int {
    ENSURE_TARGET_OK = 0,
    ENSURE_TARGET_KEY_FAILED = 1,      // the target key could not be created
    ENSURE_TARGET_NO_LIBRARY = 4,      // the status monitor library does not load
    ENSURE_TARGET_NO_EXPORT = 5,       // it has no "PrSetRegDefaultValue"
};

// Loads the status monitor library of (driver, model ID, printer), calls its
// "PrSetRegDefaultValue"(printer, driver, port, model ID, data file; empty texts are passed as
// null) and unloads it. The export's result, 4 or 5, or -99 when the call threw.
int CallSetRegDefaultValue(std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                           std::string_view strModelId, std::string_view strDataFile);

// Finds the target key of (printer, port) or makes it: stale entries are purged, the key is
// created and the library's "PrSetRegDefaultValue" fills it. strPath receives the path (also when
// the export then fails), *pbCreated whether the key is new.
int EnsureTargetKey(std::string_view strPrinter, std::string_view strPort, std::string_view strModelId,
                    std::string& strPath, bool* pbCreated);

// Purges stale entries, CreateMonitoringReg(printer), resolves the profile file and calls
// "PrSetRegDefaultValue"(printer, driver, port, model ID, profile file); true when all succeed.
// *pstrPath (when given) receives the target key's path.
bool CreateDefaultRegistry(std::string_view strPrinter, std::string_view strDriver, std::string_view strModelId,
                           std::string_view strPort, std::string* pstrPath = nullptr);

}  // namespace vqr
