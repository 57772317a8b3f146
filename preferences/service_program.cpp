/*
 * Checks a service's registration and run state in the registry, chooses the folder its program is
 * installed in, copies that program there, and runs it so it registers or removes itself. The
 * functions compare file times to tell whether an installed copy is older than its source. Callers
 * combine them: ChkSRP decides whether to install or remove. The destination passed to SetSRP is
 * built from ServiceProgramFolder and the source's file name.
 */
#include "preferences/service_program.h"

#include <fstream>
#include <optional>
#include <system_error>

#include "foundation/config/dat_reader.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/root.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace vqr {

int ChkSRP(std::string_view strServiceName) {
    TraceScope scope("CVqrEnvDlg::ChkSRP");
    TraceWrite(scope, "ServiceName : %s\n", std::string(strServiceName).c_str());
    // The services' key is the manager; without it no service is registered.
    RegistryKey cService;
    // An empty name and a key that cannot be opened for reading both count as no service.
    if (strServiceName.empty() ||
        !cService.open(HKEY_LOCAL_MACHINE, std::string(SERVICES_KEY) + "\\" + std::string(strServiceName), false,
                       KEY_READ))
        return SRP_NO_SERVICE;
    const std::uint32_t dwState = cService.readDwordOrMinusOne("State");
    // A missing State value gives SRP_UNKNOWN rather than stopped; any value other than
    // SERVICE_RUNNING (4) counts as stopped.
    if (dwState == 0xFFFFFFFFu) return SRP_UNKNOWN;
    return dwState == SERVICE_RUNNING ? SRP_RUNNING : SRP_STOPPED;
}

std::filesystem::path ServiceProgramFolder(std::string_view strServiceName) {
    // Without a service name the program goes to the system directory.
    if (strServiceName.empty()) return GetSystemDirectory();
    return platform::common_appdata_dir() / "KALMO" / "KLW!3 SSRP";
}

int SetSRP(bool bInstall, const std::string& strSource, const std::filesystem::path& destination) {
    TraceScope scope("CVqrEnvDlg::SetSRP");
    if (strSource.empty()) return -1;
    TraceWrite(scope, "Source ServiceName : %s\n", strSource.c_str());
    // The source only has to open for reading; its contents are not checked.
    if (!std::ifstream(strSource, std::ios::binary)) return -2;
    TraceWrite(scope, "Destination ServiceName : %s\n", destination.c_str());
    std::error_code ec;
    if (bInstall) {
        // Both calls share ec and copy_file sets it afresh, so only the copy's outcome decides -3.
        std::filesystem::create_directories(destination.parent_path(), ec);
        std::filesystem::copy_file(strSource, destination, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return -3;
    }
    // Removal runs the program at the destination without copying, so it relies on a copy already
    // installed there. A command line that cannot be quoted and a failed start both give -3.
    const std::optional<std::string> strCommand =
        platform::quote_command_line({destination.string(), bInstall ? "/IS" : "/R"});
    return strCommand && platform::Process::start(*strCommand) ? 1 : -3;
}

bool IsServiceProgramCurrent(const std::filesystem::path& source, const std::filesystem::path& installed) {
    std::error_code ec, ecInstalled;
    const auto tSource = std::filesystem::last_write_time(source, ec);
    const auto tInstalled = std::filesystem::last_write_time(installed, ecInstalled);
    // If either time cannot be read, for example because the installed copy is missing, the answer
    // is false, which callers treat as out of date. Equal times count as current.
    return !ec && !ecInstalled && tSource <= tInstalled;
}

}  // namespace vqr
