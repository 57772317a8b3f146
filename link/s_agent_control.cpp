/*
 * Binds the monitoring-agent control module named in the driver's configuration and forwards the
 * four agent operations to it. The constructor reads the configuration, loads the module and keeps
 * it only when all four entry points resolve, so a bound object can call any of them. Every
 * operation goes through Call. Call refuses an unbound object, holds the object's lock for the
 * duration of the library call and turns an exception into a traced failure code.
 */
#include "link/s_agent_control.h"

#include "foundation/config/dat_reader.h"
#include "foundation/config/reg_paths.h"
#include "foundation/trace/trace_log.h"
#include "link/twapi_entry_points.h"

namespace vqr {

CSAgentControl::CSAgentControl(std::string_view strDriver, std::string_view strPrinter) {
    TraceScope scope("CSAgentControl::CSAgentControl");
    DatReader cDatReader;
    const DatSource source = DatSource::Of(strPrinter, strDriver);
    const std::string strKey = DriverKeyPath(strDriver);
    // Any agent type but 1 leaves the object unbound, so every operation then answers -15.
    if (cDatReader.GetPrivateRegDword(source, strKey, "SAgentType") != 1) return;
    const std::string strModule = cDatReader.GetPrivateRegString(source, strKey, "SAgentControlDll");
    TraceWrite(scope, "SAgentControlDll = %s\n", strModule.c_str());
    if (strModule.empty()) return;
    auto hModule = platform::Module::load(strModule);
    if (!hModule) return;
    m_pInstallSAgent = hModule->function<PFN_InstallSAgent>("InstallSAgent");
    m_pStartSAgent = hModule->function<PFN_StartSAgent>("StartSAgent");
    m_pCheckSAgent = hModule->function<PFN_CheckSAgent>("CheckSAgent");
    m_pUninstallSAgent = hModule->function<PFN_UninstallSAgent>("UninstallSAgent");
    if (m_pInstallSAgent && m_pStartSAgent && m_pCheckSAgent && m_pUninstallSAgent) {
        // Storing the module only here keeps IsBound false when any one entry point is missing.
        m_hModule = std::move(hModule);
    } else {
        TraceWrite(scope, "agent control entry point missing\n");
    }
}

int CSAgentControl::Call(PFN_InstallSAgent* pfn, const char* pszEntry, const std::string& strPrinter) {
    if (!m_hModule) return TW_ERR_NO_LIBRARY;
    // The lock lets only one thread at a time call into the module through this object.
    std::lock_guard lock(m_CsAgent);
    try {
        return pfn(strPrinter.c_str());
    } catch (...) {
        TraceScope scope("CSAgentControl::Call");
        TraceWrite(scope, "Exception Error : %s\n", pszEntry);
        return TW_ERR_EXCEPTION;
    }
}

int CSAgentControl::InstallSAgent(const std::string& strPrinter) {
    return Call(m_pInstallSAgent, "InstallSAgent", strPrinter);
}

int CSAgentControl::StartSAgent(const std::string& strPrinter) { return Call(m_pStartSAgent, "StartSAgent", strPrinter); }

int CSAgentControl::CheckSAgent(const std::string& strPrinter) { return Call(m_pCheckSAgent, "CheckSAgent", strPrinter); }

int CSAgentControl::UninstallSAgent(const std::string& strPrinter) {
    return Call(m_pUninstallSAgent, "UninstallSAgent", strPrinter);
}

}  // namespace vqr
