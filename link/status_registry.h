#pragma once
// The last status reply of a printer kept in its target key, and the hand-off state "ComStatus"
// shared with the status window and with the component that follows print jobs: 1 a new reply
// is stored; 2 the stored reply has been taken; 3 (written elsewhere) forced status; 4
// communication error reported; 5 printer off line; 0 communication error not to be reported.
// The target key is found by printer name, or by port name when only that is given.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vqr {

// Results of SetStatusToRegistry.
enum : int { STATUS_STORED = 0, STATUS_NO_TARGET_KEY = 1, STATUS_KEY_NOT_OPEN = 2, STATUS_NOT_WRITTEN = 3 };

// Writes the binary "Status" and the DWORD "Channel"; STATUS_STORED only when both were written.
int SetStatusToRegistry(std::string_view strPrinter, std::string_view strPort, const std::uint8_t* pReply,
                        int iSize, std::uint32_t dwChannel);
// SetStatusToRegistry and then, only when both values were stored, "ComStatus" = dwComStatus, in
// one transaction of the hive; SetStatusToRegistry's result (STATUS_NOT_WRITTEN also when the
// transaction does not commit).
int SetStatusAndComStatus(std::string_view strPrinter, std::string_view strPort, const std::uint8_t* pReply, int iSize,
                          std::uint32_t dwChannel, std::uint32_t dwComStatus);
// Writes the DWORD "ComStatus"; nothing when the target key is missing or does not open.
void SetComStatus(std::string_view strPrinter, std::string_view strPort, std::uint32_t dwValue);
// "ComStatus"; 2 when the value is absent, 1 when the target key is missing or does not open.
std::uint32_t GetComStatus(std::string_view strPrinter, std::string_view strPort);
// The stored "Status" bytes; empty when the key, the value or its bytes are missing.
std::vector<std::uint8_t> GetStatusFromRegistry(std::string_view strPrinter, std::string_view strPort);

}  // namespace vqr
