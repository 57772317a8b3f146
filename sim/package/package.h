#pragma once
// The virtual driver package: its fixed names and where its parts go under a root directory.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::sim {

inline constexpr std::string_view kDriverName = "VQR Inkjet Series";
// The model the driver is registered for; the profile describes a second one of the series too.
inline constexpr std::string_view kModelId = "VQR-IJ100";
inline constexpr std::string_view kSecondModelId = "VQR-IJ200";

// File names inside the driver directory.
inline constexpr std::string_view kDriverFile = "VQRUD.DLL";
inline constexpr std::string_view kDriverDataFile = "VQRIJ.INI";
inline constexpr std::string_view kDriverConfigFile = "VQRUI.DLL";
inline constexpr std::string_view kInstallDataFile = "VQRINST.DAT";
// File name of the profile, inside the install directory.
inline constexpr std::string_view kProfileFile = "VQR3.INI";

struct PrinterSpec {
    std::string name;
    std::string port;
};

// "VQR Inkjet 1" on a local port and "VQR Inkjet 2" on a network port.
std::vector<PrinterSpec> default_printers();

// Where the package lives under a root directory.
struct Layout {
    std::filesystem::path driver_dir;   // <root>/drivers/<driver name>
    std::filesystem::path install_dir;  // <root>/opt/vqr3

    std::filesystem::path driver_file() const { return driver_dir / kDriverFile; }
    std::filesystem::path driver_data_file() const { return driver_dir / kDriverDataFile; }
    std::filesystem::path driver_config_file() const { return driver_dir / kDriverConfigFile; }
    std::filesystem::path install_data_file() const { return driver_dir / kInstallDataFile; }
    std::filesystem::path profile_file() const { return install_dir / kProfileFile; }
};

Layout layout_for(const std::filesystem::path& root);

}  // namespace vqr::sim
