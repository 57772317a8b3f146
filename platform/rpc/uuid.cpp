/*
 * Converts DCE UUIDs between their hyphenated text form and the 16-byte little-endian NDR wire
 * form, tests for the nil UUID, and supplies the NDR transfer syntax. parse and to_string use the
 * same kWireIndex permutation in opposite directions, so to_string gives back a parsed text, in
 * lowercase.
 */
#include "platform/rpc/uuid.h"

#include <cstdio>

namespace vqr::platform::rpc {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text byte order to wire byte order: the 4-, 2- and 2-byte fields are little-endian on the wire.
constexpr int kWireIndex[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    // 36 characters are 32 hex digits plus hyphens at fixed offsets, so each digit pair starts
    // inside a group and text[i + 1] stays in range.
    if (text.size() != 36) return std::nullopt;
    Uuid u;
    int byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hex_value(text[i]);
        const int lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // `byte` counts 0..15 in text order and the table moves it to wire order. For example,
        // text "aabbccdd-..." puts aa in wire[3], bb in wire[2], cc in wire[1] and dd in wire[0].
        u.wire[kWireIndex[byte++]] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return u;
}

std::string Uuid::to_string() const {
    std::string out;
    char buf[3];
    for (int byte = 0; byte < 16; ++byte) {
        // The hyphens come before text bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 grouping.
        if (byte == 4 || byte == 6 || byte == 8 || byte == 10) out += '-';
        std::snprintf(buf, sizeof buf, "%02x", wire[kWireIndex[byte]]);
        out += buf;
    }
    return out;
}

// A default-constructed Uuid is nil, because `wire{}` zero-fills all 16 bytes.
bool Uuid::is_nil() const {
    for (auto b : wire)
        if (b != 0) return false;
    return true;
}

const SyntaxId& ndr_syntax() {
    // The function-local static is built once, on the first call, even when callers race, and
    // every later call returns the same object.
    static const SyntaxId kNdr{*Uuid::parse("8a885d04-1ceb-11c9-9fe8-08002b104860"), 2, 0};
    return kNdr;
}

}  // namespace vqr::platform::rpc
