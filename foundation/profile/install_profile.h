#pragma once
// The installation profile: turns a printer (driver name, model ID, printer name) into the paths
// the system needs. Driver values are read with DatReader under the driver's key, the source
// being the printer when one is given, else the driver.
//
// Path operations fill `strPath` and return 1, or empty it and return 0. Every result must fit
// a buffer of 260 UTF-16 units.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vqr {

// The driver value `strValueName` ("InstallPath", "ModelID", "DepExe", ...) for the printer when
// given, else the driver: empty when missing.
std::string GetDriverValue(std::string_view strDriver, std::string_view strPrinter, std::string_view strValueName);
// The same for a DWORD value: 0xFFFFFFFF when missing.
std::uint32_t GetDriverDword(std::string_view strDriver, std::string_view strPrinter, std::string_view strValueName);

// "InstallPath" with one trailing "/" removed, if that directory exists, followed by "/".
int GetInstallPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                   std::string& strPath);

// The value if it names an existing file; else the install directory + "/" + the default file
// name when that file exists (never with an empty default).
int GetModulePath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                  std::string_view strValueName, std::string_view strDefaultFile, std::string& strPath);

// GetModulePath("Profile", ""), else the value named by the model ID under
// "Software\\KALMO\\VQR3\\Profile" (not tested for existence).
int GetProfilePath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                   std::string& strPath);

// The install directory ("./" when it cannot be found) directly followed by the profile file's
// model-section value "PrnDll" / "BmpDll".
int GetPrnDllPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                  std::string& strPath);
int GetBmpDllPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                  std::string& strPath);
// The wave module: the model-section value "WAVRES" in the install directory, where the resource
// modules live.
int GetWavResPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                  std::string& strPath);

// Install directory + "/" + "VQRSRV_NAME" (default "VQRSVC1.EXE").
int GetServiceProgramPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                          std::string& strPath);

// The resource module: the language module's "VQR3UIRESModuleI" answer when the driver has a
// working language module and the file exists, else the profile's language section "ResDll"
// after the install directory (or ".").
int GetResPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
               std::string& strPath);

// Results of GetLanguageSection.
enum : int {
    LANGSECTION_OK = 0,
    LANGSECTION_ERROR = -1,       // no profile, no "Language" section or no candidate
    LANGSECTION_TOO_SMALL = -4,   // the name does not fit *pdwSize units; *pdwSize receives the need
};
// The language section of the profile file for the user's language (platform/core/user_language.h).
// `dwSize` is the caller's buffer in UTF-16 units (with the terminator).
int GetLanguageSection(const std::filesystem::path& profileFile, std::string& strSection, std::uint32_t& dwSize);

// A key of the profile file's language section (empty / default when missing or no section).
std::string ReadLanguageString(const std::filesystem::path& profileFile, std::string_view strKey);
int ReadLanguageInt(const std::filesystem::path& profileFile, std::string_view strKey, int iDefault);

// The driver add-in module: the driver directory + "/" + the data file's "ADDINMOD", default
// "VQRADDIN.DLL". By printer (its driver) or by installed driver name (ignoring case).
int GetAddinModulePathOfPrinter(std::string_view strPrinter, std::string& strPath);
int GetAddinModulePathOfDriver(std::string_view strDriver, std::string& strPath);

}  // namespace vqr
