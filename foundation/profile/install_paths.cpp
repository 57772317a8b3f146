/*
 * Resolves a driver's installation paths from driver values read through DatReader and from the
 * profile file. Every answer passes through SetPath, so each path operation returns 1 with a path
 * or 0 with an emptied string. GetInstallPath underlies the others. GetProfilePath feeds
 * ModuleInInstallDir, which appends a profile value to the install directory, or to "./" when
 * there is none.
 */
#include "foundation/config/dat_reader.h"
#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/profile/install_profile.h"
#include "foundation/profile/path_result.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"

namespace vqr {

namespace profile_detail {

int SetPath(std::string& strPath, std::string strValue) {
    // An empty value or one longer than MAX_PATH_UNITS UTF-16 units is reported like a missing
    // path, so a caller never gets a path cut to fit its buffer.
    if (strValue.empty() || !platform::fits_utf16_buffer(strValue, MAX_PATH_UNITS)) {
        strPath.clear();
        return 0;
    }
    strPath = std::move(strValue);
    return 1;
}

std::string InstallDirOrDot(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter) {
    std::string strDir;
    // GetInstallPath empties strDir when it fails, and the relative directory is used in its
    // place.
    return GetInstallPath(strDriver, strModelId, strPrinter, strDir) ? strDir : std::string("./");
}

int ModuleInInstallDir(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                       std::string_view strKey, std::string& strPath) {
    std::string strProfile;
    if (!GetProfilePath(strDriver, strModelId, strPrinter, strProfile)) return SetPath(strPath, {});
    // The value is read from the section named by the model ID.
    const std::string strName = platform::profile::read_string(strProfile, strModelId, strKey);
    // The name is joined to the install directory; a folder part could lead out of it.
    if (!IsPlainFileName(strName)) return SetPath(strPath, {});
    return SetPath(strPath, InstallDirOrDot(strDriver, strModelId, strPrinter) + strName);
}

}  // namespace profile_detail

using profile_detail::SetPath;

std::string GetDriverValue(std::string_view strDriver, std::string_view strPrinter, std::string_view strValueName) {
    DatReader cDatReader;
    return cDatReader.GetPrivateRegString(DatSource::Of(strPrinter, strDriver), DriverKeyPath(strDriver), strValueName);
}

std::uint32_t GetDriverDword(std::string_view strDriver, std::string_view strPrinter, std::string_view strValueName) {
    DatReader cDatReader;
    return cDatReader.GetPrivateRegDword(DatSource::Of(strPrinter, strDriver), DriverKeyPath(strDriver), strValueName);
}

// The model ID is accepted but not used; the directory comes only from the "InstallPath" driver
// value.
int GetInstallPath(std::string_view strDriver, std::string_view, std::string_view strPrinter, std::string& strPath) {
    std::string strDir = GetDriverValue(strDriver, strPrinter, "InstallPath");
    // One trailing slash is dropped so the result ends in exactly one: "/opt/x/" and "/opt/x" both
    // give "/opt/x/". A value of just "/" becomes empty and is refused.
    if (!strDir.empty() && strDir.back() == '/') strDir.pop_back();
    if (strDir.empty() || !platform::directory_exists(strDir)) return SetPath(strPath, {});
    return SetPath(strPath, strDir + "/");
}

int GetModulePath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                  std::string_view strValueName, std::string_view strDefaultFile, std::string& strPath) {
    const std::string strValue = GetDriverValue(strDriver, strPrinter, strValueName);
    // Only a full path is taken: a relative one would depend on the working folder.
    if (!strValue.empty() && strValue.front() == '/' && platform::file_exists(strValue))
        return SetPath(strPath, strValue);
    std::string strDir;
    // An empty default would make the directory itself the candidate, so it is refused.
    if (strDefaultFile.empty() || !GetInstallPath(strDriver, strModelId, strPrinter, strDir))
        return SetPath(strPath, {});
    const std::string strDefault = strDir + std::string(strDefaultFile);
    return SetPath(strPath, platform::file_exists(strDefault) ? strDefault : std::string());
}

int GetProfilePath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                   std::string& strPath) {
    // With an empty default, only a full, existing "Profile" value is accepted at this step. The
    // fallback below is not checked for existence.
    if (GetModulePath(strDriver, strModelId, strPrinter, "Profile", "", strPath)) return 1;
    DatReader cDatReader;
    return SetPath(strPath, cDatReader.GetPrivateRegString(DatSource::Of(strPrinter, strDriver), REG_PROFILE_KEY,
                                                           strModelId));
}

int GetPrnDllPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                  std::string& strPath) {
    return profile_detail::ModuleInInstallDir(strDriver, strModelId, strPrinter, "PrnDll", strPath);
}

int GetBmpDllPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                  std::string& strPath) {
    return profile_detail::ModuleInInstallDir(strDriver, strModelId, strPrinter, "BmpDll", strPath);
}

int GetWavResPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                  std::string& strPath) {
    return profile_detail::ModuleInInstallDir(strDriver, strModelId, strPrinter, "WAVRES", strPath);
}

int GetServiceProgramPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                          std::string& strPath) {
    std::string strName = GetDriverValue(strDriver, strPrinter, "VQRSRV_NAME");
    if (strName.empty()) strName = "VQRSVC1.EXE";
    // A configured name with a folder part could lead out of the install directory, so it is
    // refused rather than joined.
    if (!IsPlainFileName(strName)) return SetPath(strPath, {});
    return SetPath(strPath, profile_detail::InstallDirOrDot(strDriver, strModelId, strPrinter) + strName);
}

}  // namespace vqr
