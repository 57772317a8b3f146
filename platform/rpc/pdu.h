#pragma once
// DCE/RPC 5.0 connection-oriented PDUs: the 16-byte common header and the bodies of bind,
// bind_ack, bind_nak, request, response and fault. Little-endian data representation only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rpc/uuid.h"

namespace vqr::platform::rpc {

enum class PduType : std::uint8_t {
    request = 0,
    response = 2,
    fault = 3,
    bind = 11,
    bind_ack = 12,
    bind_nak = 13,
};

inline constexpr std::uint8_t kFirstFrag = 0x01;
inline constexpr std::uint8_t kLastFrag = 0x02;
inline constexpr std::size_t kHeaderSize = 16;
// Largest fragment either side accepts; our stubs are far smaller.
inline constexpr std::uint16_t kMaxFrag = 5840;

// Fault and reject codes.
inline constexpr std::uint32_t kNcaOpRangeError = 0x1c010002;
inline constexpr std::uint32_t kNcaUnkIf = 0x1c010003;
inline constexpr std::uint32_t kNcaProtoError = 0x1c01000b;
inline constexpr std::uint32_t kRpcXBadStubData = 0x000006f7;

struct Header {
    PduType type = PduType::request;
    std::uint8_t flags = kFirstFrag | kLastFrag;
    std::uint16_t fragLength = 0;
    std::uint32_t callId = 0;
};

// Reads the common header of a PDU; nullopt unless version 5.0, little-endian integers and ASCII
// characters, no authentication trailer and a fragment length between 16 and kMaxFrag.
std::optional<Header> parse_header(std::string_view bytes);

struct Bind {
    std::uint32_t callId = 0;
    std::uint16_t contextId = 0;
    SyntaxId abstract;
    SyntaxId transfer;  // the first one offered for the first context
};
struct BindAck {
    std::uint32_t callId = 0;
    bool accepted = false;
};
struct Request {
    std::uint32_t callId = 0;
    std::uint16_t contextId = 0;
    std::uint16_t opnum = 0;
    std::uint8_t flags = kFirstFrag | kLastFrag;
    std::string stub;
};
struct Response {
    std::uint32_t callId = 0;
    std::uint16_t contextId = 0;
    std::uint8_t flags = kFirstFrag | kLastFrag;
    std::string stub;
};
struct Fault {
    std::uint32_t callId = 0;
    std::uint32_t status = 0;
};

std::string encode(const Bind& pdu);
// `secondaryAddress` names the port the server listens on, as bind_ack carries it.
std::string encode_bind_ack(std::uint32_t callId, bool accepted, std::string_view secondaryAddress);
std::string encode_bind_nak(std::uint32_t callId);
std::string encode(const Request& pdu);
std::string encode(const Response& pdu);
std::string encode(const Fault& pdu);

// Decoders of whole PDUs (header included); nullopt for any other type or a malformed body.
std::optional<Bind> decode_bind(std::string_view pdu);
std::optional<BindAck> decode_bind_answer(std::string_view pdu);  // bind_ack or bind_nak
std::optional<Request> decode_request(std::string_view pdu);
std::optional<Response> decode_response(std::string_view pdu);
std::optional<Fault> decode_fault(std::string_view pdu);

}  // namespace vqr::platform::rpc
