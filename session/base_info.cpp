#include "session/base_info.h"

#include "foundation/config/default_settings.h"
#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "link/tw_api.h"
#include "session/driver_addin.h"
#include "platform/profile/profile.h"

namespace vqr {

int CBaseInfo::SetPrinterInformation(std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                                     std::string_view strModelId, std::string_view strDataFile,
                                     std::string_view strResource, int* piCreated) {
    TraceScope cTrace("CBaseInfo::SetPrinterInformation");
    const auto result = [&](int iState) {
        // Every outcome names the link library after the printer this record now holds, so a
        // printer without a data file never binds the library of the one before it.
        CTwApiBase::Instance().SetPrinterIdentity(m_strPrinterName, m_strDriverName, m_strModelID);
        m_iEnablePrnInfo = iState;
        TraceWrite(cTrace, "SetPrinterInformation : Result : %d\n", iState);
        return iState;
    };
    m_iEnablePrnInfo = -1;
    if (strPrinter.empty() || strDriver.empty() || strPort.empty() || strModelId.empty()) return result(-1);
    m_strPrinterName = strPrinter;
    m_strDriverName = strDriver;
    m_strPortName = strPort;
    m_strModelID = strModelId;
    if (!BindDriverAddin(strDriver)) return result(-1);

    std::string strProfile(strDataFile);
    if (strProfile.empty()) {
        GetProfilePath(strDriver, strModelId, strPrinter, strProfile);
        TraceWrite(cTrace, "ProfileName : %s\n", strProfile.c_str());
    }
    m_strDataFileName = strProfile;
    if (strProfile.empty()) return result(0);

    int iState = 0;
    std::string strResourceModule(strResource);
    if (strResourceModule.empty()) GetResPath(strDriver, strModelId, strPrinter, strResourceModule);
    if (!strResourceModule.empty()) iState = 1;
    std::string strBmpModule;
    GetBmpDllPath(strDriver, strModelId, strPrinter, strBmpModule);

    // Making the target key may load this very library and refill this record from inside
    // PrSetRegDefaultValue; what this call found is stored only after that, so it wins.
    std::string strTargetKey;
    bool bCreated = false;
    EnsureTargetKey(strPrinter, strPort, strModelId, strTargetKey, &bCreated);
    if (piCreated != nullptr) *piCreated = bCreated ? 1 : 0;

    std::string strInstallPath;
    vqr::GetInstallPath(strDriver, strModelId, strPrinter, strInstallPath);
    const std::string strUtility = platform::profile::read_string(strProfile, strModelId, "UTILITY");

    m_strPrinterName = strPrinter;
    m_strDriverName = strDriver;
    m_strPortName = strPort;
    m_strModelID = strModelId;
    m_strDataFileName = strProfile;
    m_strResourceModule = strResourceModule;
    m_strBmpResourceModule = strBmpModule;
    m_strCurrentUserKey = strTargetKey;
    m_strInstallPath = strInstallPath;
    m_strDriverKey = DriverKeyPath(strDriver);
    // Without an install path or a plain utility name there is no utility module to name.
    m_strUtilityModule.clear();
    if (!strInstallPath.empty() && IsPlainFileName(strUtility))
        m_strUtilityModule = strInstallPath + (strInstallPath.back() == '/' ? "" : "/") + strUtility;
    return result(iState);
}

}  // namespace vqr
