#pragma once
// Commands for network printers behind a print server travel inside SNMPv1 GetRequests whose
// object identifier carries the command bytes; answers come back as the value of the response's
// single variable binding. These are the packet builders and the response parser; the lengths of
// both request layouts are single bytes, so builders refuse commands that would not fit them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vqr {

// The community is an octet string of exactly this many bytes in both layouts.
inline constexpr std::size_t SNMP_COMMUNITY_LENGTH = 6;
// The PDU tags of a GetRequest and of the GetResponse that answers it.
inline constexpr std::uint8_t SNMP_PDU_GET_REQUEST = 0xA0;
inline constexpr std::uint8_t SNMP_PDU_GET_RESPONSE = 0xA2;
// The printer's factory read-only community.
inline constexpr std::string_view SNMP_DEFAULT_COMMUNITY = "public";
// Longest command each layout can carry with single-byte lengths below 0x80.
inline constexpr int SNMP_MAX_COMMAND = 82;        // MakeSnmpPacket
inline constexpr int SNMP_MAX_RJ_NETWORK = 79;     // BuildNetWkRJcommand (escaped bytes)
// The "rj" builders work in a buffer of this size; the local form leaves room for 246 table bytes.
inline constexpr int RJ_COMMAND_BUFFER = 256;
inline constexpr int RJ_MAX_TABLE = RJ_COMMAND_BUFFER - 10;

// Wraps `iLength` command bytes into a GetRequest under 1.3.6.1.4.1.2929.1.2.2.44.1.1.2.1.
// Returns the packet length (command length + 47), or 0 when nothing was built: a community of
// the wrong size, a command longer than SNMP_MAX_COMMAND, or a destination too small.
int MakeSnmpPacket(std::string_view strCommunity, const std::uint8_t* pCommand, int iLength, std::uint8_t* pDest,
                   int iDestSize);

// Appends one command byte as an object identifier sub-identifier: bytes of 0x80 and above
// become 0x81 followed by the byte minus 0x80.
void AppendEscapedByte(std::vector<std::uint8_t>& vecOut, std::uint8_t byValue);

// The local "rj" job reset: "rj", table length + 6, 0, job name type, flags (32-bit LE), table.
// Returns the command length (table length + 10), or 0 when the table exceeds RJ_MAX_TABLE, the
// table pointer is missing for a non-empty table or the destination holds fewer bytes than needed.
int BuildLocalRJcommand(std::uint32_t dwFlags, std::uint8_t byJobNameType, const std::uint8_t* pTable,
                        int iTableLength, std::uint8_t* pDest, int iDestSize);

// The "rj" command with flags and table bytes escaped (header bytes and the length field as
// they are). Empty when the table is negative in size or missing.
std::vector<std::uint8_t> BuildEscapedRJcommand(std::uint32_t dwFlags, std::uint8_t byJobNameType,
                                                const std::uint8_t* pTable, int iTableLength);

// The "rj" command for a printer behind a print server: the escaped command wrapped by
// MakeSnmpPacket. Packet length, or 0 when the destination holds fewer than RJ_COMMAND_BUFFER
// bytes or the escaped command exceeds SNMP_MAX_COMMAND.
int BuildNetWkRJcommandMibD4(std::string_view strCommunity, std::uint32_t dwFlags, std::uint8_t byJobNameType,
                             const std::uint8_t* pTable, int iTableLength, std::uint8_t* pDest, int iDestSize);

// The "rj" command for a printer reached directly on the network: the escaped command under
// 1.3.6.1.4.1.2929.1.2.2.40.1.1.2.(3 + L).8.0.(L), L the unescaped command length. Packet
// length (escaped length + 50), or 0 as for BuildNetWkRJcommandMibD4 (limit SNMP_MAX_RJ_NETWORK).
int BuildNetWkRJcommand(std::string_view strCommunity, std::uint32_t dwFlags, std::uint8_t byJobNameType,
                        const std::uint8_t* pTable, int iTableLength, std::uint8_t* pDest, int iDestSize);

// One variable binding of a response: the object identifier's and the value's content bytes.
struct SnmpBinding {
    std::vector<std::uint8_t> m_vecObjectId;
    std::vector<std::uint8_t> m_vecValue;
};

struct SnmpResponse {
    std::uint8_t m_byPduTag = 0;
    std::uint8_t m_byRequestId = 0;
    std::uint8_t m_byErrorStatus = 0;
    std::uint8_t m_byErrorIndex = 0;
    std::vector<SnmpBinding> m_aBindings;
};

// Parses a response: SEQUENCE { INTEGER(1 byte) version, OCTET STRING community, PDU (tag with
// bits 0xA0) { INTEGER(1) request-id, INTEGER(1) error-status, INTEGER(1) error-index,
// SEQUENCE of bindings, each SEQUENCE { identifier, value, ... } } }. Lengths in the short form or
// the long form with 1 to 4 length bytes; constructed values are parsed into their children, at
// most 16 levels deep. Bytes after the outer SEQUENCE are ignored. nullopt when malformed.
std::optional<SnmpResponse> ParseSnmpResponse(const std::uint8_t* pPacket, std::size_t nLength);

// The request id of a GetRequest packet as the builders above make it; nullopt for anything else.
std::optional<std::uint8_t> SnmpGetRequestId(const std::uint8_t* pPacket, std::size_t nLength);

// Whether a response answers the request: a GetResponse carrying the request's id (any id when
// the request was not a GetRequest of ours and so has none).
bool IsSnmpAnswer(const SnmpResponse& response, std::optional<std::uint8_t> byRequestId);

}  // namespace vqr
