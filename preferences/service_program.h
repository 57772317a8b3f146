#pragma once
// The shared-monitoring service and its program. Services are registered as keys of HKEY_LOCAL_MACHINE
// "System\\CurrentControlSet\\Services" holding the program ("ImagePath") and its state ("State",
// SERVICE_RUNNING = 4 while it runs); the service program registers and removes itself ("/IS", "/R").
#include <filesystem>
#include <string>
#include <string_view>

namespace vqr {

inline constexpr const char* DEFAULT_SERVICE_NAME = "KALMO_PM_RPCV2_01";
inline constexpr const char* SERVICES_KEY = "System\\CurrentControlSet\\Services";
inline constexpr std::uint32_t SERVICE_RUNNING = 4;

// Results of ChkSRP.
enum : int {
    SRP_NO_SERVICE = -1,
    SRP_UNKNOWN = 0,
    SRP_STOPPED = 1,
    SRP_RUNNING = 2,
};

int ChkSRP(std::string_view strServiceName);

// Where the service program is installed: the common application data folder + "/KALMO/KLW!3 SSRP"
// when a service name is set, else the system folder; nullopt when it cannot be had.
std::filesystem::path ServiceProgramFolder(std::string_view strServiceName);

// Copies the program to `destination` (replacing it) when bInstall, then starts the copy with
// " /IS" (install) or " /R" (remove): 1; -1 no source; -2 the source cannot be read; -3 the copy
// or the start failed.
int SetSRP(bool bInstall, const std::string& strSource, const std::filesystem::path& destination);

// Whether the installed copy is as new as its source: the copy's last write is not older than the
// source's.
bool IsServiceProgramCurrent(const std::filesystem::path& source, const std::filesystem::path& installed);

}  // namespace vqr
