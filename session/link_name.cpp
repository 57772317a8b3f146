/*
 * Names the target for the link library: the port name in UTF-16 when the printer name is empty,
 * else the printer name.
 */
#include "session/link_name.h"

#include "link/twapi_entry_points.h"
#include "platform/core/text.h"

namespace vqr {

LinkName GetLinkName(const CBaseInfo& cBaseInfo) {
    if (cBaseInfo.GetPrinterName().empty())
        return {TW_NAME_PORT, platform::utf8_to_utf16(cBaseInfo.GetPortName())};
    return {TW_NAME_PRINTER, platform::utf8_to_utf16(cBaseInfo.GetPrinterName())};
}

}  // namespace vqr
