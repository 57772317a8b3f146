/*
 * Prepares a printer's target key and fills it with defaults by loading the printer's status
 * monitor library and calling its export "PrSetRegDefaultValue". CallSetRegDefaultValue resolves
 * the library path through GetPrnDllPath, loads it, looks up the export and passes its five texts
 * as UTF-16, with empty texts passed as null. EnsureTargetKey finds or creates the key inside one
 * current-user registry transaction and calls the export only when the key is new.
 * CreateDefaultRegistry instead purges stale entries, reuses or creates a KLL slot through
 * CreateMonitoringReg and passes the resolved profile file as the data file.
 */
#include "foundation/config/default_settings.h"

#include <optional>

#include "foundation/config/driver_files.h"
#include "foundation/config/target_keys.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "monitor_api/vqrmon.h"

namespace vqr {

namespace {

// A UTF-16 argument that is null when the text is empty.
class CWideArg {
public:
    // The text is converted once here, so the pointer handed out by Get() stays valid as long as
    // this object lives.
    explicit CWideArg(std::string_view strText) : m_strText(platform::utf8_to_utf16(strText)) {}
    const char16_t* Get() const { return m_strText.empty() ? nullptr : m_strText.c_str(); }

private:
    std::u16string m_strText;
};

}  // namespace

int CallSetRegDefaultValue(std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                           std::string_view strModelId, std::string_view strDataFile) {
    TraceScope cTrace("CallSetRegDefaultValue");
    std::string strLibrary;
    if (!GetPrnDllPath(strDriver, strModelId, strPrinter, strLibrary)) return ENSURE_TARGET_NO_LIBRARY;
    // The module lives until this function returns, so the export's pointer is used only while the
    // library is still loaded.
    const std::optional<platform::Module> cModule = platform::Module::load(strLibrary);
    if (!cModule) {
        TraceWrite(cTrace, "error : cannot load %s\n", strLibrary.c_str());
        return ENSURE_TARGET_NO_LIBRARY;
    }
    const PFN_PrSetRegDefaultValue pfnSetRegDefaultValue =
        cModule->function<PrSetRegDefaultValueFn>("PrSetRegDefaultValue");
    if (pfnSetRegDefaultValue == nullptr) return ENSURE_TARGET_NO_EXPORT;
    // The arguments are converted before the call and outlive it, since each Get() points into its
    // own CWideArg.
    const CWideArg printer(strPrinter), driver(strDriver), port(strPort), modelId(strModelId), dataFile(strDataFile);
    try {
        // Any exception thrown by the export is caught here and turned into -99 instead of leaving
        // this function.
        return pfnSetRegDefaultValue(printer.Get(), driver.Get(), port.Get(), modelId.Get(), dataFile.Get());
    } catch (...) {
        return -99;
    }
}

int EnsureTargetKey(std::string_view strPrinter, std::string_view strPort, std::string_view strModelId,
                    std::string& strPath, bool* pbCreated) {
    // Cleared first so that every early return reports that nothing was created.
    if (pbCreated != nullptr) *pbCreated = false;
    // With an empty printer and a non-empty port the target is named by the port in the KLN list;
    // otherwise by the printer in the KLL list.
    const TargetName target = TargetNameOf(strPrinter, strPort);
    bool bCreated = false;
    // Finding, purging and creating are one transaction, so two processes cannot both miss the
    // entry and each make one, nor a purge take a slot another process is filling in.
    const long lResult = platform::reg::transact(platform::reg::Hive::CurrentUser, [&]() -> long {
        // An existing entry wins: its path is returned, nothing is purged or created and the
        // export is not called.
        if (std::optional<std::string> strFound = FindTargetKey(target)) {
            strPath = std::move(*strFound);
            return platform::reg::ERROR_SUCCESS;
        }
        // An entry without a name would be purged as stale at once.
        if (target.m_strName.empty()) return platform::reg::ERROR_INVALID_PARAMETER;
        // Purging before creating frees the slots of printers that are gone, and CreateTargetKey
        // walks from slot 0, so a freed slot number is taken again.
        PurgeStaleTargets();
        if (CreateTargetKey(target.m_strName, target.m_eList, strPath) != CREATE_TARGET_OK)
            return platform::reg::ERROR_CANTWRITE;
        // Set inside the lambda and read after the transaction, so only a committed creation leads
        // to the export call.
        bCreated = true;
        return platform::reg::ERROR_SUCCESS;
    });
    // Every failure inside the transaction, including an empty name, becomes
    // ENSURE_TARGET_KEY_FAILED.
    if (lResult != platform::reg::ERROR_SUCCESS) return ENSURE_TARGET_KEY_FAILED;
    if (!bCreated) return ENSURE_TARGET_OK;
    if (pbCreated != nullptr) *pbCreated = true;
    // The driver comes from the spooler, not from the caller, and an empty data file reaches the
    // export as null; strPath and *pbCreated already describe the new key whatever the export
    // returns.
    return CallSetRegDefaultValue(strPrinter, GetPrinterDriverName(strPrinter), strPort, strModelId, {});
}

bool CreateDefaultRegistry(std::string_view strPrinter, std::string_view strDriver, std::string_view strModelId,
                           std::string_view strPort, std::string* pstrPath) {
    TraceScope cTrace("CreateDefaultRegistry");
    // Unlike in EnsureTargetKey, this purge runs outside any transaction and on every call.
    PurgeStaleTargets();
    const std::optional<std::string> strTarget = CreateMonitoringReg(strPrinter);
    if (!strTarget) {
        TraceWrite(cTrace, "failed CreateMonitoringReg().\n");
        return false;
    }
    TraceWrite(cTrace, "CreateMonitoringReg(). - %s\n", strTarget->c_str());
    // The path is handed out before the profile lookup, so the caller gets it even when a later
    // step fails.
    if (pstrPath != nullptr) *pstrPath = *strTarget;
    std::string strProfile;
    if (!GetProfilePath(strDriver, strModelId, strPrinter, strProfile)) return false;
    // Only an export result of 0 counts as success; 4, 5 and -99 all give false.
    return CallSetRegDefaultValue(strPrinter, strDriver, strPort, strModelId, strProfile) == 0;
}

}  // namespace vqr
