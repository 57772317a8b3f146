// PrStartPreference: the monitoring preferences of one printer, run on the caller's thread.
#include <mutex>
#include <string>

#include "foundation/config/target_keys.h"
#include "foundation/trace/trace_log.h"
#include "foundation/guards/export_guard.h"
#include "monitor_api/vqrmon.h"
#include "preferences/start_preference.h"
#include "session/export_args.h"
#include "session/library_state.h"

namespace vqr {

namespace {

// The caller's thread runs the preferences until StatusMonitorSetting returns.
int StartPreference(const std::string& strPrinter, const std::string& strDriver, const std::string& strPort,
                    const std::string& strModelId, const std::string& strDataFile, const std::string& strResource) {
    TraceScope cTrace("PrStartPreference()");
    TraceWrite(cTrace, "Printer = %s, Driver = %s, Port = %s, ModelID = %s, DataFile = %s, Res = %s\n",
               strPrinter.c_str(), strDriver.c_str(), strPort.c_str(), strModelId.c_str(), strDataFile.c_str(),
               strResource.c_str());
    LibraryState& cState = GetLibraryState();
    std::unique_lock lock = cState.Lock();
    // The record is set before the monitoring check, so it is updated even when the export then
    // returns 1 for a printer whose monitoring is off.
    const int iEnable =
        cState.BaseInfo().SetPrinterInformation(strPrinter, strDriver, strPort, strModelId, {}, {}, nullptr);
    if (IsMonitoringOff(strPrinter)) {
        TraceWrite(cTrace, "func = PrStartPreference, Vqr is Invalid.\n");
        return 1;
    }
    // A negative result from SetPrinterInformation gives 1. The unique_lock releases the lock on
    // this early return.
    if (iEnable < 0) return 1;
    // A copy of the record is taken and the lock released, so the preferences run without holding
    // the state's lock.
    const CBaseInfo cBaseInfo = cState.BaseInfo();
    lock.unlock();
    // A host that names no data file or resource module gets the printer's own.
    const int iResult = StatusMonitorSetting(strPrinter, strDriver, strPort, strModelId,
                                             strDataFile.empty() ? cBaseInfo.GetDataFileName() : strDataFile,
                                             strResource.empty() ? cBaseInfo.GetResourceModule() : strResource);
    TraceWrite(cTrace, "Exit PrStartPreference()\n");
    // The result is whatever StatusMonitorSetting returns.
    return iResult;
}

}  // namespace

}  // namespace vqr

int PrStartPreference(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                      const char16_t* pszModelId, const char16_t* pszDataFile, const char16_t* pszResource) {
    // GuardExport runs the export with 1 as its error value.
    return vqr::GuardExport(1, [&] {
        return vqr::StartPreference(vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                                    vqr::ArgText(pszModelId), vqr::ArgText(pszDataFile), vqr::ArgText(pszResource));
    });
}
