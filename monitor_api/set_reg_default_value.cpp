// PrSetRegDefaultValue: writes a printer's default notification settings into its target key.
#include <mutex>
#include <optional>
#include <string>

#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "monitor_api/vqrmon.h"
#include "session/export_args.h"
#include "foundation/guards/export_guard.h"
#include "session/library_state.h"
#include "platform/profile/profile.h"

namespace vqr {

namespace {

// DWORD values copied from the model's section of the data file, default 0.
const char* const DEFAULT_DWORD_VALUES[] = {"SoundNotifyEnable", "TrayIconEnable", "TrayIconSelected", nullptr};

// strDataFile is taken by value because GetProfilePath may fill it in when the host gives none.
int SetRegDefaultValue(const std::string& strPrinter, const std::string& strDriver, const std::string& strPort,
                       const std::string& strModelId, std::string strDataFile) {
    TraceScope cTrace("PrSetRegDefaultValue()");
    TraceWrite(cTrace, "Printer = %s, Driver = %s, Port = %s, ModelID = %s, DataFile = %s\n", strPrinter.c_str(),
               strDriver.c_str(), strPort.c_str(), strModelId.c_str(), strDataFile.c_str());
    // The data file is looked up only when the host named none and a model id is given. Otherwise
    // an empty data file is passed on as it is.
    if (strDataFile.empty() && !strModelId.empty()) GetProfilePath(strDriver, strModelId, strPrinter, strDataFile);
    LibraryState& cState = GetLibraryState();
    // The lock stays held until the function returns, so the record update, the registry writes
    // and InitNotifyValues all run under it.
    const std::unique_lock lock = cState.Lock();
    if (cState.BaseInfo().SetPrinterInformation(strPrinter, strDriver, strPort, strModelId, strDataFile, {},
                                                           nullptr) < 0)
        return 1;
    // The settings go to the printer's TARGET_KLL key, and a printer without one gets 1.
    const std::optional<std::string> strTargetKey = FindTargetKey(strPrinter, TARGET_KLL);
    if (!strTargetKey) {
        TraceWrite(cTrace, "ERROR : GetTargetPrnKey Not Found!!\n");
        return 1;
    }
    const RegistryKey cKey(HKEY_CURRENT_USER, *strTargetKey, false, KEY_ALL_ACCESS);
    if (!cKey.isOpen()) return 1;
    // The loop stops at the nullptr that ends DEFAULT_DWORD_VALUES. Each value is read from the
    // model's section and cast to unsigned, so a value of -1 in the file is written as 0xFFFFFFFF.
    for (const char* const* ppszName = DEFAULT_DWORD_VALUES; *ppszName != nullptr; ++ppszName) {
        const int iValue = platform::profile::read_int(strDataFile, strModelId, *ppszName, 0);
        cKey.writeDword(*ppszName, static_cast<std::uint32_t>(iValue));
    }
    // 0 means done and 4 means the notify values failed. Each earlier failure returns 1.
    const int iResult = InitNotifyValues(*strTargetKey, strModelId, strDataFile) ? 0 : 4;
    TraceWrite(cTrace, "PrSetRegDefaultValue : Result : %d\n", iResult);
    return iResult;
}

}  // namespace

}  // namespace vqr

int PrSetRegDefaultValue(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                                    const char16_t* pszModelId, const char16_t* pszDataFile) {
    // GuardExport runs the work with 1 as its error value.
    return vqr::GuardExport(1, [&] {
        return vqr::SetRegDefaultValue(vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                                       vqr::ArgText(pszModelId), vqr::ArgText(pszDataFile));
    });
}
