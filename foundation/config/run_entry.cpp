/*
 * Keeps each log-on command line in the current user's Run key and mirrors it as a desktop
 * autostart entry whose id is derived from the Run value's name. Each autostart entry records that
 * name under "X-VQR-Run-Value", which lets DeleteRunEntry find entries whose Run value has
 * disappeared. WriteRunEntry writes the registry value first and the autostart entry only after
 * that succeeds. DeleteRunEntry removes the matching autostart entry only once the value is gone,
 * then sweeps the rest.
 */
#include "foundation/config/run_entry.h"

#include <vector>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/autostart.h"
#include "platform/core/sha256.h"
#include "platform/process/command_line.h"

namespace vqr {

namespace {

// The stale-entry sweep asks only for ids with this prefix.
constexpr std::string_view AUTOSTART_PREFIX = "vqr3-tray-";
// The key of the autostart entry that names its Run value.
constexpr const char* AUTOSTART_RUN_KEY = "X-VQR-Run-Value";
// Ids longer than this are a hash of the name, so every name fits a file name.
constexpr std::size_t AUTOSTART_ID_MAX = 200;

bool RunValueExists(std::string_view strName) {
    const RegistryKey cRun(HKEY_CURRENT_USER, REG_RUN, false, KEY_READ);
    // A value of zero size counts as missing, the same test DeleteRunEntry uses.
    return cRun.isOpen() && cRun.valueSize(strName) > 0;
}

void RemoveStaleAutostartEntries() {
    for (const std::string& strId : platform::autostart_entry_ids(AUTOSTART_PREFIX)) {
        const std::optional<std::string> strName = platform::read_autostart_value(strId, AUTOSTART_RUN_KEY);
        // An entry without the name key is left alone; only one that names a missing Run value is
        // removed.
        if (strName && !RunValueExists(*strName)) platform::remove_autostart_entry(strId);
    }
}

}  // namespace

std::string AutostartEntryId(std::string_view strName) {
    std::string strId(AUTOSTART_PREFIX);
    for (const char c : strName) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Letters, digits and '-' stay; every other byte becomes '_' plus two uppercase hex
        // digits, so "My Printer" gives "vqr3-tray-My_20Printer" and '_' itself becomes "_5F",
        // which keeps distinct names apart.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
            strId += c;
        } else {
            static constexpr char HEX[] = "0123456789ABCDEF";
            strId += '_';
            strId += HEX[u >> 4];
            strId += HEX[u & 0xF];
        }
    }
    // Over 200 characters, the whole id is replaced by the prefix plus the first 32 characters of
    // the name's SHA-256 text.
    if (strId.size() > AUTOSTART_ID_MAX)
        strId = std::string(AUTOSTART_PREFIX) + platform::sha256(strName).substr(0, 32);
    return strId;
}

std::string ReadRunEntry(std::string_view strName) {
    // A missing key or value reads as empty through readString's default.
    return RegistryKey(HKEY_CURRENT_USER, REG_RUN, false, KEY_READ).readString(strName);
}

bool WriteRunEntry(std::string_view strName, std::string_view strCommandLine) {
    TraceScope cTrace("WriteRunEntry");
    // Opened with creation, so a missing Run key is made first.
    const RegistryKey cRun(HKEY_CURRENT_USER, REG_RUN, true, KEY_ALL_ACCESS);
    if (!cRun.isOpen() || !cRun.writeString(strName, strCommandLine)) {
        TraceWrite(cTrace, "can't write the log-on entry.\n");
        return false;
    }
    const std::string strId = AutostartEntryId(strName);
    const std::vector<std::string> aArgs = platform::split_command_line(strCommandLine);
    // A command line that splits into nothing gets no autostart entry, and any old entry with this
    // id is removed; the Run value stays written.
    if (aArgs.empty()) {
        platform::remove_autostart_entry(strId);
        return true;
    }
    platform::AutostartEntry entry;
    entry.name = "Printer status icon: " + std::string(strName);
    entry.comment = "Shows the status of the printer in the notification area";
    entry.exec = aArgs;
    // This stored name is what RemoveStaleAutostartEntries later checks against the Run key.
    entry.extra = {{AUTOSTART_RUN_KEY, std::string(strName)}};
    if (!platform::write_autostart_entry(strId, entry)) TraceWrite(cTrace, "can't write the autostart entry.\n");
    // A failed autostart write is only traced; the result reflects the Run value alone.
    return true;
}

bool DeleteRunEntry(std::string_view strName) {
    const RegistryKey cRun(HKEY_CURRENT_USER, REG_RUN, false, KEY_ALL_ACCESS);
    // Counts as deleted when the Run key cannot be opened or the value is already absent; only an
    // existing value that fails to delete gives false and keeps its autostart entry.
    const bool bDeleted = !cRun.isOpen() || cRun.valueSize(strName) == 0 || cRun.deleteValue(strName);
    if (bDeleted) platform::remove_autostart_entry(AutostartEntryId(strName));
    // The sweep runs on every call, whatever the outcome of the deletion.
    RemoveStaleAutostartEntries();
    return bDeleted;
}

}  // namespace vqr
