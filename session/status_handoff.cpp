#include "session/status_handoff.h"

#include <optional>
#include <string>

#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/format.h"

namespace vqr {

int HandOffReply(std::string_view strPrinter, std::string_view strPort, const std::vector<std::uint8_t>& aReply,
                 std::uint32_t dwChannel) {
    // Only a stored reply is announced as new: otherwise the status window would take the reply
    // stored before for this one.
    return SetStatusAndComStatus(strPrinter, strPort, aReply.data(), static_cast<int>(aReply.size()), dwChannel,
                                 COMSTATUS_NEW_REPLY);
}

int GetNotifySetting(std::string_view strPrinter, std::string_view strPort, int iNotifyItem, int* piSound,
                     int* piPopup) {
    TraceScope cTrace("GetNotifySetting");
    *piSound = 0;
    *piPopup = 0;
    int iResult = 1;
    // One read snapshot: the target key and its "Notify" subkey are read in one state of the hive,
    // which is looked up once.
    platform::reg::snapshot(HKEY_CURRENT_USER, [&] {
        RegistryKey cKey, cNotify;
        if (!OpenTargetKey(TargetNameOf(strPrinter, strPort), KEY_READ, cKey) ||
            !cNotify.openSubkey(cKey, "Notify", KEY_READ))
            return platform::reg::ERROR_SUCCESS;
        const std::uint32_t dwSound = cKey.readDword("SoundNotifyEnable", 0);
        const std::uint32_t dwPopup = cNotify.readDword(platform::format("%03d", iNotifyItem), 0);
        *piPopup = static_cast<int>(dwPopup);
        *piSound = static_cast<int>(dwSound & dwPopup);
        iResult = 0;
        return platform::reg::ERROR_SUCCESS;
    });
    if (iResult == 0) TraceWrite(cTrace, "NotifyItem : %d, Sound : %d, Popup : %d\n", iNotifyItem, *piSound, *piPopup);
    return iResult;
}

}  // namespace vqr
