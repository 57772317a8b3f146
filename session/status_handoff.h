#pragma once
// The registry hand-off between a status reader and the status window (link/status_registry.h
// writes and reads "Status", "Channel" and "ComStatus"), with the names of the "ComStatus" values
// and the notify choice the status answers carry.
#include <cstdint>
#include <string_view>
#include <vector>

#include "link/status_registry.h"

namespace vqr {

// "ComStatus" values.
inline constexpr std::uint32_t COMSTATUS_NOT_REPORTED = 0;  // communication error, not to be reported
inline constexpr std::uint32_t COMSTATUS_NEW_REPLY = 1;
inline constexpr std::uint32_t COMSTATUS_FOREIGN = 3;       // written by the print-job monitor only
inline constexpr std::uint32_t COMSTATUS_COMM_ERROR = 4;
inline constexpr std::uint32_t COMSTATUS_OFFLINE = 5;

// The hand-off of a good reply as each poll makes it: stores "Status" and "Channel" and, only when
// both were stored, announces the reply with "ComStatus" = COMSTATUS_NEW_REPLY, in one transaction
// of the hive (SetStatusAndComStatus).
int HandOffReply(std::string_view strPrinter, std::string_view strPort, const std::vector<std::uint8_t>& aReply,
                 std::uint32_t dwChannel);

// The pop-up and sound choice of a notify item: 0, or 1 when the target key or its "Notify"
// subkey cannot be opened (both outputs 0 then). The sound is only requested with a pop-up.
int GetNotifySetting(std::string_view strPrinter, std::string_view strPort, int iNotifyItem, int* piSound,
                     int* piPopup);

}  // namespace vqr
