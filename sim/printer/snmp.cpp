/*
 * Parses SNMPv1 GetRequests that carry printer commands in their object identifier and builds the
 * matching GetResponse. parse_snmp_request walks the nested TLVs with read_tlv and expect, then
 * pulls the command out of the identifier's tail with subidentifier_bytes. wrap_raw_command builds
 * the same kind of request for a bare command without any packet, so snmp_response can answer
 * either kind. snmp_response rebuilds each TLV level with tlv, echoing the request's community,
 * identifier and request ID.
 */
#include "sim/printer/snmp.h"

#include <vector>

namespace vqr::sim::printer {

namespace {

constexpr std::string_view kCommandPrefix = "\x2B\x06\x01\x04\x01\x96\x71\x01\x02\x02\x2C\x01\x01\x02\x01";
constexpr std::string_view kResetPrefix = "\x2B\x06\x01\x04\x01\x96\x71\x01\x02\x02\x28\x01\x01\x02";
// subidentifier_bytes drops these leading sub-identifiers of the reset identifier's tail, so only
// the sub-identifiers after them become command bytes.
constexpr std::size_t kResetCounters = 4;  // x, 8, 0, y before the reset command

struct Tlv {
    std::uint8_t tag = 0;
    std::string_view value;
};

// Reads one TLV from the front of `in` (short lengths, or long with 1-4 length bytes).
std::optional<Tlv> read_tlv(std::string_view& in) {
    if (in.size() < 2) return std::nullopt;
    Tlv t;
    t.tag = static_cast<std::uint8_t>(in[0]);
    std::size_t pos = 1;
    // A first length byte with bit 0x80 set gives the count of big-endian length bytes that
    // follow; for example 0x82 0x01 0x00 gives a value length of 256.
    std::size_t length = static_cast<std::uint8_t>(in[pos++]);
    if (length & 0x80) {
        const std::size_t count = length & 0x7F;
        if (count == 0 || count > 4 || in.size() < pos + count) return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | static_cast<std::uint8_t>(in[pos++]);
    }
    // pos never exceeds in.size() here, so the subtraction cannot wrap. On any failure `in` is
    // left unchanged.
    if (in.size() - pos < length) return std::nullopt;
    t.value = in.substr(pos, length);
    in.remove_prefix(pos + length);
    return t;
}

std::optional<Tlv> expect(std::string_view& in, std::uint8_t tag) {
    // A TLV with the wrong tag is still removed from `in`; every caller gives up on the first
    // failure, so this does no harm.
    auto t = read_tlv(in);
    if (!t || t->tag != tag) return std::nullopt;
    return t;
}

// Sub-identifiers (base 128) as bytes; nullopt when one exceeds a byte or is cut short.
std::optional<std::string> subidentifier_bytes(std::string_view encoded, std::size_t skip) {
    std::string out;
    std::uint32_t value = 0;
    for (unsigned char b : encoded) {
        // The check keeps the 7-bit shift within 32 bits: 0xFFFFFF << 7 is 0x7FFFFF80.
        if (value > 0xFFFFFF) return std::nullopt;
        value = (value << 7) | (b & 0x7F);
        // Bit 0x80 marks a continuation byte. For example, 0x81 0x1C decodes to 0x9C, which is one
        // command byte.
        if (b & 0x80) continue;
        if (skip > 0) {
            --skip;
        } else {
            if (value > 0xFF) return std::nullopt;
            out += static_cast<char>(value);
        }
        value = 0;
    }
    // A final byte that still has bit 0x80 set means the last sub-identifier is cut short.
    if (!encoded.empty() && (static_cast<unsigned char>(encoded.back()) & 0x80)) return std::nullopt;
    return out;
}

std::string tlv(std::uint8_t tag, std::string_view value) {
    std::string out(1, static_cast<char>(tag));
    const std::size_t n = value.size();
    // Lengths below 0x80 take one byte, up to 255 take 0x81 and one byte, and larger ones take
    // 0x82 and two bytes, so 300 is written as 0x82 0x01 0x2C.
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else if (n <= 0xFF) {
        out += '\x81';
        out += static_cast<char>(n);
    } else {
        out += '\x82';
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    return out.append(value);
}

std::string one_byte_integer(std::uint8_t v) { return tlv(0x02, std::string(1, static_cast<char>(v))); }

}  // namespace

std::optional<SnmpRequest> parse_snmp_request(std::string_view packet) {
    auto message = expect(packet, 0x30);
    if (!message) return std::nullopt;
    std::string_view body = message->value;
    auto version = expect(body, 0x02);
    auto community = expect(body, 0x04);
    // 0xA0 is the GetRequest PDU tag. Version and community are checked only for their tags, and
    // their values are not tested.
    auto pdu = expect(body, 0xA0);
    if (!version || !community || !pdu) return std::nullopt;
    std::string_view fields = pdu->value;
    auto id = expect(fields, 0x02);
    auto status = expect(fields, 0x02);
    auto index = expect(fields, 0x02);
    auto bindings = expect(fields, 0x30);
    // The request ID must be a single byte, because the response echoes it with one_byte_integer.
    if (!id || id->value.size() != 1 || !status || !index || !bindings) return std::nullopt;
    std::string_view list = bindings->value;
    // Only the first variable binding is read; any later ones are ignored.
    auto binding = expect(list, 0x30);
    if (!binding) return std::nullopt;
    std::string_view pair = binding->value;
    auto oid = expect(pair, 0x06);
    if (!oid) return std::nullopt;

    SnmpRequest r;
    r.community = std::string(community->value);
    r.request_id = static_cast<std::uint8_t>(id->value[0]);
    r.oid = std::string(oid->value);
    std::optional<std::string> command;
    if (oid->value.starts_with(kCommandPrefix)) {
        command = subidentifier_bytes(oid->value.substr(kCommandPrefix.size()), 0);
    } else if (oid->value.starts_with(kResetPrefix)) {
        command = subidentifier_bytes(oid->value.substr(kResetPrefix.size()), kResetCounters);
    }
    // An identifier under neither prefix, a malformed tail, or a tail with no command bytes left
    // all yield nullopt.
    if (!command || command->empty()) return std::nullopt;
    r.command = std::move(*command);
    return r;
}

SnmpRequest wrap_raw_command(std::string_view command) {
    SnmpRequest r;
    r.community = "public";
    r.oid = std::string(kCommandPrefix);
    for (unsigned char b : command) {
        // A byte of 0x80 or above takes two sub-identifier bytes, so 0x9C becomes 0x81 0x1C. This
        // is the inverse of subidentifier_bytes.
        if (b >= 0x80) r.oid += '\x81';
        r.oid += static_cast<char>(b & 0x7F);
    }
    r.command = std::string(command);
    return r;
}

std::string snmp_response(const SnmpRequest& request, std::string_view reply, std::uint8_t errorStatus,
                          std::uint8_t bindings) {
    const std::string value = std::string(1, '\0') + std::string(reply);
    std::string list;
    // With `bindings` 0 the list is empty. Every copy repeats the same identifier and value.
    for (int i = 0; i < bindings; ++i) list += tlv(0x30, tlv(0x06, request.oid) + tlv(0x04, value));
    const std::string pdu =
        one_byte_integer(request.request_id) + one_byte_integer(errorStatus) + one_byte_integer(0) + tlv(0x30, list);
    // The version is written as 0, and 0xA2 is the GetResponse tag; the error index in the PDU is
    // always 0.
    return tlv(0x30, one_byte_integer(0) + tlv(0x04, request.community) + tlv(0xA2, pdu));
}

}  // namespace vqr::sim::printer
