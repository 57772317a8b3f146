#pragma once
// Shared steps of the installation profile's path operations.
#include <string>
#include <string_view>

namespace vqr::profile_detail {

// Stores `strValue` when it is not empty and fits a 260-unit buffer and answers 1; otherwise
// empties `strPath` and answers 0.
int SetPath(std::string& strPath, std::string strValue);

// The install directory ending in "/", or "./" when it cannot be found.
std::string InstallDirOrDot(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter);

// The profile file's model-section value `strKey` appended to the install directory (or "./");
// the value must be a plain file name.
int ModuleInInstallDir(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                       std::string_view strKey, std::string& strPath);

}  // namespace vqr::profile_detail
