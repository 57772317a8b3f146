#pragma once
// CBaseInfo: the printer information record that every export refills from its printer arguments.
#include <string>
#include <string_view>

namespace vqr {

class CBaseInfo {
public:
    // Fills the record for (printer, driver, port, model ID, data file, resource module); empty
    // texts stand for null arguments. Binds the driver add-in module once per process, resolves
    // the data file and resource module through the installation profile when not given, and
    // finds or makes the printer's target key (*piCreated, when given, receives 1 when it was
    // made, else 0). Returns the new IsEnablePrnInfo state:
    //   -1 a name is missing or the add-in module does not bind;
    //    0 the printer is known but there is no data file or no resource module;
    //    1 complete.
    int SetPrinterInformation(std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                              std::string_view strModelId, std::string_view strDataFile,
                              std::string_view strResource, int* piCreated);

    int IsEnablePrnInfo() const { return m_iEnablePrnInfo; }

    const std::string& GetPrinterName() const { return m_strPrinterName; }
    const std::string& GetDriverName() const { return m_strDriverName; }
    const std::string& GetPortName() const { return m_strPortName; }
    const std::string& GetModelID() const { return m_strModelID; }
    const std::string& GetDataFileName() const { return m_strDataFileName; }
    const std::string& GetResourceModule() const { return m_strResourceModule; }
    const std::string& GetBmpResourceModule() const { return m_strBmpResourceModule; }
    // Path of the printer's target key under HKEY_CURRENT_USER.
    const std::string& GetCurrentUserKey() const { return m_strCurrentUserKey; }
    const std::string& GetInstallPath() const { return m_strInstallPath; }
    const std::string& GetDriverKey() const { return m_strDriverKey; }
    const std::string& GetUtilityModule() const { return m_strUtilityModule; }

private:
    std::string m_strPrinterName;
    std::string m_strDriverName;
    std::string m_strPortName;
    std::string m_strModelID;
    std::string m_strDataFileName;
    std::string m_strResourceModule;
    std::string m_strBmpResourceModule;
    std::string m_strCurrentUserKey;
    std::string m_strInstallPath;
    std::string m_strDriverKey;
    std::string m_strUtilityModule;
    int m_iEnablePrnInfo = -1;
};

}  // namespace vqr
