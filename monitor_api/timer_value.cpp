// PrGetTimerValue: the polling interval of the session's printer, in the unit it is stored in.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "link/tw_api_channel.h"
#include "monitor_api/vqrmon.h"
#include "session/export_args.h"
#include "foundation/guards/export_guard.h"
#include "session/library_state.h"
#include "platform/core/text.h"
#include "platform/resource/module.h"
#include "resources/include/window_ids.h"

namespace vqr {

namespace {

// Runs entirely under the library lock. The driver's stored value for the channel kind wins, and
// the resource module's default is used only when that value is empty. Returns -1 when there is no
// usable printer record or monitor buffer, when the channel cannot be selected, when the stored
// value's leading number is 0, or when the resource module is not absolute or does not load.
int GetTimerValue(std::uint32_t dwChannel, int* pbNetwork) {
    TraceScope cTrace("PrGetTimerValue()");
    TraceWrite(cTrace, "Channel = 0x%x\n", dwChannel);
    LibraryState& cState = GetLibraryState();
    const std::unique_lock lock = cState.Lock();
    const CBaseInfo& cBaseInfo = cState.BaseInfo();
    if (cBaseInfo.IsEnablePrnInfo() < 0 || cState.m_pMonitorBuffer == nullptr) return -1;

    std::uint16_t wMode = cState.m_pMonitorBuffer->m_wChannelMode;
    bool bSelectedHere = false;
    // A channel is opened here only when the buffer holds no mode (0) and the caller names a
    // channel; with both at 0, the mode stays 0 and the local timer key is read.
    if (wMode == 0 && dwChannel != 0) {
        const std::u16string strName = platform::utf8_to_utf16(cBaseInfo.GetPrinterName());
        const CTwApiChannel cChannel(TW_NAME_PRINTER, strName.c_str(), dwChannel, TW_MODE_STATUS);
        if (!cChannel.IsEnable() || cChannel.GetSelectedChannel() == 0) return -1;
        wMode = static_cast<std::uint16_t>(cChannel.GetSelectedMode());
        bSelectedHere = true;
    }
    const bool bNetwork = (wMode & TW_MODE_NETWORK) != 0;
    // A null flag pointer is not written through.
    if (pbNetwork != nullptr) *pbNetwork = bNetwork ? 1 : 0;
    const std::string strText = GetDriverValue(cBaseInfo.GetDriverName(), cBaseInfo.GetPrinterName(),
                                               bNetwork ? "NetworkMonitoringTimer" : "LocalMonitoringTimer");
    TraceWrite(cTrace, "Network = %d, Timer = %s\n", bNetwork ? 1 : 0, strText.c_str());
    // A non-empty stored value whose leading number is 0 fails outright and does not fall back to
    // the default.
    if (!strText.empty()) {
        const int iTimer = LeadingNumber(strText);
        return iTimer != 0 ? iTimer : -1;
    }
    const std::filesystem::path resource(cBaseInfo.GetResourceModule());
    if (!resource.is_absolute()) return -1;
    const platform::res::ResourceModule cResource(resource);
    if (!cResource.is_loaded()) return -1;
    int iTimer = LeadingNumber(cResource.string(IDS_POLLING_DEFAULT));
    // A network printer found through the argument is polled less often by default.
    if (bSelectedHere && bNetwork) iTimer *= 3;
    TraceWrite(cTrace, "Default Timer = %d\n", iTimer);
    return iTimer;
}

}  // namespace

}  // namespace vqr

// GuardExport turns a fault inside the lookup into the export's failure value, -1.
int PrGetTimerValue(std::uint32_t dwChannel, int* pbNetwork) {
    return vqr::GuardExport(-1, [&] { return vqr::GetTimerValue(dwChannel, pbNetwork); });
}
