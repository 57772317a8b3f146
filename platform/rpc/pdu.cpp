/*
 * Encodes and decodes the connection-oriented RPC PDUs used here: bind, bind_ack, bind_nak,
 * request, response and fault. Out writes the 16-byte common header in its constructor, and each
 * encoder appends its body. finish() then stores the total length in the header's fragment length
 * field. Every decoder goes through open(), which validates the header with parse_header, trims
 * the input to the fragment length and skips the header. Like NdrReader, In makes the first
 * overrun stick, so each decoder checks ok() once.
 */
#include "platform/rpc/pdu.h"

namespace vqr::platform::rpc {
namespace {

class Out {
public:
    // Version 5.0; the default flags mark a PDU that is a single fragment.
    explicit Out(PduType type, std::uint32_t callId, std::uint8_t flags = kFirstFrag | kLastFrag) {
        u8(5);
        u8(0);
        u8(static_cast<std::uint8_t>(type));
        u8(flags);
        // Data representation: little-endian integers, ASCII characters, IEEE floats.
        u8(0x10);
        u8(0);
        u8(0);
        u8(0);
        u16(0);  // fragment length, patched in finish()
        u16(0);  // no authentication
        u32(callId);
    }
    void u8(std::uint8_t v) { b_ += static_cast<char>(v); }
    void u16(std::uint16_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void bytes(std::string_view v) { b_ += v; }
    void syntax(const SyntaxId& s) {
        b_.append(reinterpret_cast<const char*>(s.uuid.wire.data()), 16);
        u16(s.major);
        u16(s.minor);
    }
    void align4() {
        while (b_.size() % 4 != 0) u8(0);
    }
    std::size_t size() const { return b_.size(); }
    // Bytes 8 and 9 hold the fragment length, low byte first. b_ is moved out, so finish() must be
    // the last call on an Out.
    std::string finish() {
        b_[8] = static_cast<char>(b_.size() & 0xFF);
        b_[9] = static_cast<char>(b_.size() >> 8);
        return std::move(b_);
    }

private:
    std::string b_;
};

class In {
public:
    explicit In(std::string_view b) : b_(b) {}
    bool ok() const { return ok_; }
    std::uint8_t u8() {
        if (!ok_ || pos_ >= b_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<std::uint8_t>(b_[pos_++]);
    }
    std::uint16_t u16() {
        // The low byte is read into a variable first so that the two u8() calls run in a fixed
        // order, low before high.
        const std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | static_cast<std::uint32_t>(u16()) << 16;
    }
    SyntaxId syntax() {
        SyntaxId s;
        for (auto& byte : s.uuid.wire) byte = u8();
        s.major = u16();
        s.minor = u16();
        return s;
    }
    // As in NdrReader::take, the comparison avoids overflow in pos_ + n.
    void skip(std::size_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            ok_ = false;
            return;
        }
        pos_ += n;
    }
    // Alignment counts from the start of the PDU, e.g. position 27 skips 1 byte and 28 skips none.
    void align4() { skip((4 - pos_ % 4) % 4); }
    std::string_view rest() {
        if (!ok_) return {};
        std::string_view r = b_.substr(pos_);
        pos_ = b_.size();
        return r;
    }

private:
    std::string_view b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The PDU cut to its fragment length, positioned after the header, when it has the given type.
std::optional<std::pair<Header, In>> open(std::string_view pdu, PduType type) {
    const auto header = parse_header(pdu);
    // A PDU shorter than its fragment length is refused; bytes past that length are ignored.
    if (!header || header->type != type || header->fragLength > pdu.size()) return std::nullopt;
    In in(pdu.substr(0, header->fragLength));
    in.skip(kHeaderSize);
    return std::pair{*header, in};
}

}  // namespace

std::optional<Header> parse_header(std::string_view b) {
    if (b.size() < kHeaderSize) return std::nullopt;
    In in(b);
    const std::uint8_t major = in.u8();
    const std::uint8_t minor = in.u8();
    Header h;
    h.type = static_cast<PduType>(in.u8());
    h.flags = in.u8();
    const std::uint8_t drep0 = in.u8();
    in.skip(3);
    h.fragLength = in.u16();
    const std::uint16_t authLength = in.u16();
    h.callId = in.u32();
    // Only the first data representation byte is checked, and authenticated PDUs are refused. The
    // type byte is cast unchecked, so each decoder compares it.
    if (major != 5 || minor != 0 || drep0 != 0x10 || authLength != 0 || h.fragLength < kHeaderSize ||
        h.fragLength > kMaxFrag)
        return std::nullopt;
    return h;
}

std::string encode(const Bind& pdu) {
    // The bind body holds both maximum fragment sizes, association group 0, and one presentation
    // context with one transfer syntax; with the header the PDU is 72 bytes.
    Out o(PduType::bind, pdu.callId);
    o.u16(kMaxFrag);
    o.u16(kMaxFrag);
    o.u32(0);  // new association group
    o.u8(1);   // one presentation context
    o.u8(0);
    o.u16(0);
    o.u16(pdu.contextId);
    o.u8(1);  // one transfer syntax
    o.u8(0);
    o.syntax(pdu.abstract);
    o.syntax(pdu.transfer);
    return o.finish();
}

std::string encode_bind_ack(std::uint32_t callId, bool accepted, std::string_view secondaryAddress) {
    Out o(PduType::bind_ack, callId);
    o.u16(kMaxFrag);
    o.u16(kMaxFrag);
    o.u32(0x12345);  // association group: one per server, never used to join
    // The secondary address is sent with its NUL and counted with it; for an empty address the
    // length is 1, and align4 pads the PDU from 27 to 28 bytes.
    o.u16(static_cast<std::uint16_t>(secondaryAddress.size() + 1));
    o.bytes(secondaryAddress);
    o.u8(0);
    o.align4();
    o.u8(1);
    o.u8(0);
    o.u16(0);
    o.u16(accepted ? 0 : 2);  // acceptance, or provider rejection
    o.u16(accepted ? 0 : 2);  // reason: proposed transfer syntaxes not supported
    o.syntax(accepted ? ndr_syntax() : SyntaxId{});
    return o.finish();
}

std::string encode_bind_nak(std::uint32_t callId) {
    Out o(PduType::bind_nak, callId);
    o.u16(4);  // protocol version not supported
    // A list of one supported protocol version, 5.0.
    o.u8(1);
    o.u8(5);
    o.u8(0);
    return o.finish();
}

std::string encode(const Request& pdu) {
    Out o(PduType::request, pdu.callId, pdu.flags);
    // The alloc hint, context id and opnum are the 8 bytes that kMaxRequestStub reserves; no
    // object UUID is sent.
    o.u32(static_cast<std::uint32_t>(pdu.stub.size()));
    o.u16(pdu.contextId);
    o.u16(pdu.opnum);
    o.bytes(pdu.stub);
    return o.finish();
}

std::string encode(const Response& pdu) {
    Out o(PduType::response, pdu.callId, pdu.flags);
    o.u32(static_cast<std::uint32_t>(pdu.stub.size()));
    o.u16(pdu.contextId);
    o.u8(0);
    o.u8(0);
    o.bytes(pdu.stub);
    return o.finish();
}

std::string encode(const Fault& pdu) {
    Out o(PduType::fault, pdu.callId);
    // The alloc hint, context id, cancel count and reserved byte are all zero, followed by the
    // status and a reserved word; a fault is always a single fragment.
    o.u32(0);
    o.u16(0);
    o.u8(0);
    o.u8(0);
    o.u32(pdu.status);
    o.u32(0);
    return o.finish();
}

std::optional<Bind> decode_bind(std::string_view pdu) {
    auto opened = open(pdu, PduType::bind);
    if (!opened) return std::nullopt;
    auto& [header, in] = *opened;
    Bind b;
    b.callId = header.callId;
    in.skip(8);  // fragment sizes and association group
    // Only the first presentation context and its first transfer syntax are read; any others are
    // ignored.
    const std::uint8_t contexts = in.u8();
    in.skip(3);
    b.contextId = in.u16();
    const std::uint8_t transfers = in.u8();
    in.skip(1);
    b.abstract = in.syntax();
    b.transfer = in.syntax();
    if (!in.ok() || contexts == 0 || transfers == 0) return std::nullopt;
    return b;
}

std::optional<BindAck> decode_bind_answer(std::string_view pdu) {
    const auto header = parse_header(pdu);
    // A bind_nak is taken as a refusal from its header alone; its body is not read.
    if (header && header->type == PduType::bind_nak && header->fragLength <= pdu.size())
        return BindAck{header->callId, false};
    auto opened = open(pdu, PduType::bind_ack);
    if (!opened) return std::nullopt;
    auto& [h, in] = *opened;
    in.skip(8);
    const std::uint16_t addressLength = in.u16();
    // The secondary address is skipped by its length and the padding by align4, mirroring
    // encode_bind_ack.
    in.skip(addressLength);
    in.align4();
    const std::uint8_t results = in.u8();
    in.skip(3);
    const std::uint16_t result = in.u16();
    in.skip(2);
    const SyntaxId transfer = in.syntax();
    if (!in.ok() || results == 0) return std::nullopt;
    // Accepted only when the first result is 0 and the chosen transfer syntax is NDR.
    return BindAck{h.callId, result == 0 && transfer == ndr_syntax()};
}

std::optional<Request> decode_request(std::string_view pdu) {
    auto opened = open(pdu, PduType::request);
    if (!opened) return std::nullopt;
    auto& [header, in] = *opened;
    Request r;
    r.callId = header.callId;
    r.flags = header.flags;
    in.skip(4);
    r.contextId = in.u16();
    r.opnum = in.u16();
    if (header.flags & 0x80) in.skip(16);  // object UUID, which no interface here uses
    // The stub is everything left up to the fragment length; the alloc hint was skipped, not
    // checked.
    r.stub = std::string(in.rest());
    if (!in.ok()) return std::nullopt;
    return r;
}

std::optional<Response> decode_response(std::string_view pdu) {
    auto opened = open(pdu, PduType::response);
    if (!opened) return std::nullopt;
    auto& [header, in] = *opened;
    Response r;
    r.callId = header.callId;
    r.flags = header.flags;
    in.skip(4);
    r.contextId = in.u16();
    // Skips the cancel count and reserved byte.
    in.skip(2);
    r.stub = std::string(in.rest());
    if (!in.ok()) return std::nullopt;
    return r;
}

std::optional<Fault> decode_fault(std::string_view pdu) {
    auto opened = open(pdu, PduType::fault);
    if (!opened) return std::nullopt;
    auto& [header, in] = *opened;
    // Skips the alloc hint, context id, cancel count and reserved byte; the trailing reserved word
    // is not read.
    in.skip(8);
    Fault f{header.callId, in.u32()};
    if (!in.ok()) return std::nullopt;
    return f;
}

}  // namespace vqr::platform::rpc
