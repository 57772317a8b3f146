#pragma once
// A small driver installation in the test's root: driver directory with its data file and
// install data file, install directory with the profile file and resource module files, and the
// driver and one printer registered with the spooler.
#include <filesystem>
#include <string>
#include <string_view>

namespace vqr::test {

inline constexpr const char* kDriver = "VQR Test Driver";
inline constexpr const char* kPrinter = "VQR Test 1";
inline constexpr const char* kPort = "USB001";
inline constexpr const char* kModel = "VQR-T100";

class DriverFixture {
public:
    DriverFixture();

    const std::filesystem::path& driver_dir() const { return driverDir_; }
    const std::filesystem::path& install_dir() const { return installDir_; }
    std::filesystem::path data_file() const { return driverDir_ / "VQRDATA.INI"; }
    std::filesystem::path install_data_file() const { return driverDir_ / "VQRINST.DAT"; }
    std::filesystem::path profile_file() const { return installDir_ / "VQRPROF.INI"; }

    // The default texts, with the fixture's directories filled in.
    std::string default_install_data() const;
    static std::string default_profile();

    void write_install_data(std::string_view text) const;
    void write_profile(std::string_view text) const;
    // Sets a key of the driver data file's "User Mode Printer Driver Information" section.
    void set_driver_data(std::string_view key, std::string_view value) const;

    // Registers another printer of the driver.
    void add_printer(std::string_view name, std::string_view port) const;
    // Copies a built module from the build's library folder into a fixture folder.
    static void copy_built_module(std::string_view builtName, const std::filesystem::path& target);
    // Puts the built libvqrmon.so into the install directory under the profile's "PrnDll".
    void install_monitor_library() const;

private:
    void lay_down() const;

    std::filesystem::path driverDir_;
    std::filesystem::path installDir_;
};

// Writes a small file (creating its folder).
void touch_file(const std::filesystem::path& path, std::string_view text = "x");

}  // namespace vqr::test
