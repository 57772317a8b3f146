#include "status/local_printer.h"

#include <string>

#include "link/tw_api_channel.h"
#include "platform/core/text.h"
#include "status/status_tables.h"

namespace vqr {

bool IsLocalPrinter(const StatusSession& session) {
    const bool bByPrinter = !session.strPrinterName.empty();
    const std::u16string strName =
        platform::utf8_to_utf16(bByPrinter ? session.strPrinterName : session.strPortName);
    CTwApiChannel channel(bByPrinter ? TW_NAME_PRINTER : TW_NAME_PORT, strName.c_str(), STATUS_CHANNEL_PORT,
                          TW_MODE_COMMAND);
    // The mode is read as a signed 16-bit value: the network bit makes it negative.
    return channel.GetSelectedChannel() != 0 && channel.GetSelectedMode() >= 0;
}

}  // namespace vqr
