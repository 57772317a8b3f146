/*
 * Builds the path of a driver's add-in module from the driver files found by printer or by
 * installed driver name. The data file's "ADDINMOD" value is joined to the driver directory, and
 * the result passes through SetPath, so both entry points return 1 with a path or 0 with an
 * emptied string.
 */
#include "foundation/config/driver_files.h"
#include "foundation/profile/install_profile.h"
#include "foundation/profile/path_result.h"

namespace vqr {

namespace {

int AddinPathOf(const std::optional<DriverFiles>& files, std::string& strPath) {
    // A driver without a directory has nowhere to keep its add-in module.
    if (!files || files->m_strDriverDir.empty()) return profile_detail::SetPath(strPath, {});
    std::string strName = ReadDriverDataValue(*files, "ADDINMOD");
    if (strName.empty()) strName = "VQRADDIN.DLL";
    // A name with a folder part is refused, so the joined path stays inside the driver directory;
    // the default name is checked the same way.
    if (!IsPlainFileName(strName)) return profile_detail::SetPath(strPath, {});
    return profile_detail::SetPath(strPath, files->m_strDriverDir + "/" + strName);
}

}  // namespace

int GetAddinModulePathOfPrinter(std::string_view strPrinter, std::string& strPath) {
    return AddinPathOf(GetPrinterDriverFiles(strPrinter), strPath);
}

int GetAddinModulePathOfDriver(std::string_view strDriver, std::string& strPath) {
    return AddinPathOf(GetInstalledDriverFiles(strDriver, true), strPath);
}

}  // namespace vqr
