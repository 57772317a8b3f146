#pragma once
// The SNMP side of channel 0x00000004: commands arrive wrapped in an SNMPv1 GetRequest whose
// object identifier carries the command bytes (under 1.3.6.1.4.1.2929.1.2.2.44.1.1.2.1, or under
// 1.3.6.1.4.1.2929.1.2.2.40.1.1.2.x.8.0.y for the job reset), and every answer goes back as a
// GetResponse whose one variable binding echoes the identifier and holds an octet string: one
// byte 0x00, then the printer's reply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vqr::sim::printer {

struct SnmpRequest {
    std::string community;
    std::uint8_t request_id = 1;
    std::string oid;      // encoded identifier bytes
    std::string command;  // the command carried by the identifier
};

// nullopt when the bytes are not a GetRequest carrying a command.
std::optional<SnmpRequest> parse_snmp_request(std::string_view packet);

// The request a raw command would have been wrapped in (community "public").
SnmpRequest wrap_raw_command(std::string_view command);

// The GetResponse with `errorStatus` and `bindings` copies of the variable binding.
std::string snmp_response(const SnmpRequest& request, std::string_view reply, std::uint8_t errorStatus = 0,
                          std::uint8_t bindings = 1);

}  // namespace vqr::sim::printer
