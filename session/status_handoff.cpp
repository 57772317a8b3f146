#include "session/status_handoff.h"

#include <optional>
#include <string>

#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/format.h"

namespace vqr {

int GetNotifySetting(std::string_view strPrinter, std::string_view strPort, int iNotifyItem, int* piSound,
                     int* piPopup) {
    TraceScope cTrace("GetNotifySetting");
    *piSound = 0;
    *piPopup = 0;
    const std::optional<std::string> strKey = FindTargetKey(TargetNameOf(strPrinter, strPort));
    if (!strKey) return 1;
    const RegistryKey cKey(HKEY_CURRENT_USER, *strKey, false, KEY_READ);
    if (!cKey.isOpen()) return 1;
    const RegistryKey cNotify(HKEY_CURRENT_USER, *strKey + "\\Notify", false, KEY_READ);
    if (!cNotify.isOpen()) return 1;
    const std::uint32_t dwSound = cKey.readDword("SoundNotifyEnable", 0);
    const std::uint32_t dwPopup = cNotify.readDword(platform::format("%03d", iNotifyItem), 0);
    *piPopup = static_cast<int>(dwPopup);
    *piSound = static_cast<int>(dwSound & dwPopup);
    TraceWrite(cTrace, "NotifyItem : %d, Sound : %d, Popup : %d\n", iNotifyItem, *piSound, *piPopup);
    return 0;
}

}  // namespace vqr
