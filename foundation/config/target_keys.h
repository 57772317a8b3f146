#pragma once
// Target keys: one per-user key per monitored printer (list "KLLTarget", keyed by printer name)
// or per monitored port (list "KLNTarget", for sessions that name a port and no printer), under
// HKEY_CURRENT_USER. Slots are named "P" + the slot number in 16 digits.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/config/registry_key.h"

namespace vqr {

enum TargetList { TARGET_KLL, TARGET_KLN };

// "Software\\KALMO\\VQR3\\VQRData\\KLLTarget" or "...\\KLNTarget".
const char* TargetListPath(TargetList eList);

// Which list and name a (printer, port) pair uses: KLNTarget keyed by port when the printer is
// empty and the port is not; KLLTarget keyed by printer otherwise.
struct TargetName {
    TargetList m_eList;
    std::string m_strName;
};
TargetName TargetNameOf(std::string_view strPrinter, std::string_view strPort);

// The full path (list key path, "\\", slot name) of the first slot whose "Name" equals `strName`
// ignoring case; nullopt when the list key is missing or no entry matches.
std::optional<std::string> FindTargetKey(std::string_view strName, TargetList eList);
inline std::optional<std::string> FindTargetKey(const TargetName& target) {
    return FindTargetKey(target.m_strName, target.m_eList);
}

// Opens that first matching slot with `access` into `cKey`; false when there is none.
bool OpenTargetKey(const TargetName& target, std::uint32_t access, RegistryKey& cKey);

// Results of CreateTargetKey.
enum : int {
    CREATE_TARGET_OK = 0,
    CREATE_TARGET_SETTING_MISMATCH = 1,  // "Setting" did not read back as 0
    CREATE_TARGET_NAME_FAILED = 2,       // "Name" could not be written
    CREATE_TARGET_SLOT_FAILED = 3,       // a slot key could not be created
    CREATE_TARGET_LIST_FAILED = 4,       // the list key could not be created
    CREATE_TARGET_TOO_LONG = 5,          // the path does not fit a 260-unit buffer
};
// Creates the list key when needed and takes the first slot that does not exist yet (an existing
// slot is skipped whatever its Name); writes "Name", "Setting" = 0, "Timer" = 10.
int CreateTargetKey(std::string_view strName, TargetList eList, std::string& strPath);

// Marks stale entries with "Setting" = 255 and removes them: in KLLTarget an entry without a
// Name, whose printer cannot be opened or lacks a driver name or print processor; in KLNTarget an
// entry whose Name is empty.
void PurgeStaleTargets();

// Creates the subkey "Notify" of the target key and copies the section's notify defaults
// ("ITEMNUM" lines "ITEM" + three digits + "=" + number) into it as DWORD values named by the
// digits. A value already there is kept unless the "Notify" key is new. False when the key
// cannot be made, ITEMNUM is 0 or the section does not fit a 32767-character buffer.
bool InitNotifyValues(std::string_view strTargetKey, std::string_view strSection,
                      const std::filesystem::path& profileFile);

// Finds or makes the printer's KLLTarget entry (reusing the slot of the same Name, else the first
// free slot) and writes "Name", "Setting" = 0 and "Timer" = 10; the path, or nullopt.
std::optional<std::string> CreateMonitoringReg(std::string_view strPrinter);

// True when status monitoring is switched off for the printer: its printer data "VQRSetting"
// (DWORD) is 1, or it cannot be opened. An empty printer name counts as on.
bool IsMonitoringOff(std::string_view strPrinter);

}  // namespace vqr
