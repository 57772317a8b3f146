#pragma once
// The link library's monitoring-agent control module, bound for a driver whose configuration
// value "SAgentType" is 1; "SAgentControlDll" names the module. Its calls are serialised by the
// object's lock and guarded (an exception gives -99).
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "link/sagent_entry_points.h"
#include "platform/module/module.h"

namespace vqr {

class CSAgentControl {
public:
    CSAgentControl(std::string_view strDriver, std::string_view strPrinter);
    CSAgentControl(const CSAgentControl&) = delete;
    CSAgentControl& operator=(const CSAgentControl&) = delete;

    // True when the module is configured, loads and exports all four entry points.
    bool IsBound() const { return m_hModule.has_value(); }

    // -15 when not bound.
    int InstallSAgent(const std::string& strPrinter);
    int StartSAgent(const std::string& strPrinter);
    int CheckSAgent(const std::string& strPrinter);
    int UninstallSAgent(const std::string& strPrinter);

private:
    int Call(PFN_InstallSAgent* pfn, const char* pszEntry, const std::string& strPrinter);

    std::optional<platform::Module> m_hModule;
    PFN_InstallSAgent* m_pInstallSAgent = nullptr;
    PFN_StartSAgent* m_pStartSAgent = nullptr;
    PFN_CheckSAgent* m_pCheckSAgent = nullptr;
    PFN_UninstallSAgent* m_pUninstallSAgent = nullptr;
    std::mutex m_CsAgent;
};

}  // namespace vqr
