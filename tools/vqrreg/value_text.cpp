/*
 * Converts between value data as typed on the command line or shown by query and the bytes stored
 * in the registry. kTypeNames maps type names to numbers in both directions. data_from_text
 * dispatches on the type to a per-type parser that throws ToolError on malformed text, and
 * data_to_text turns stored bytes back into text. hex_value is the digit helper that the export
 * file reader also uses.
 */
#include "tools/vqrreg/value_text.h"

#include <vector>

#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "tools/vqrreg/errors.h"

namespace vqr::tools::vqrreg {

using namespace platform::reg;

namespace {

// REG_NONE is listed so that type_name can show it by name; parse_type_name skips it.
const struct {
    const char* name;
    std::uint32_t type;
} kTypeNames[] = {
    {"REG_SZ", REG_SZ},         {"REG_EXPAND_SZ", REG_EXPAND_SZ}, {"REG_MULTI_SZ", REG_MULTI_SZ},
    {"REG_DWORD", REG_DWORD},   {"REG_BINARY", REG_BINARY},       {"REG_NONE", REG_NONE},
};

// The two typed characters backslash and zero, not a null byte.
constexpr std::string_view kMultiSeparator = "\\0";

std::uint32_t parse_dword(std::string_view text) {
    // 0x or 0X counts as hex only with at least one digit after it, so "0x" alone is read as
    // decimal and fails.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = hex ? text.substr(2) : text;
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    const auto invalid = [&] {
        return ToolError("invalid REG_DWORD data \"" + std::string(text) +
                         "\": give a number from 0 to 4294967295, decimal or 0x hexadecimal");
    };
    if (digits.empty()) throw invalid();
    for (const char c : digits) {
        const int d = hex ? hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) throw invalid();
        // The 64-bit accumulator and the check after each digit catch overflow: "4294967295"
        // passes and "4294967296" fails.
        value = value * base + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFu) throw invalid();
    }
    return static_cast<std::uint32_t>(value);
}

std::string parse_binary(std::string_view text) {
    // Two digits per byte, in either case. "0aFF" gives the bytes 0x0a and 0xff, and empty text
    // gives no bytes.
    if (text.size() % 2 != 0) throw ToolError("invalid REG_BINARY data: give an even number of hex digits");
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0) throw ToolError("invalid REG_BINARY data \"" + std::string(text) + "\": hex digits only");
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return bytes;
}

// Each item with its null, then the null that ends the list.
std::string parse_multi(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        const std::size_t cut = text.find(kMultiSeparator);
        const std::string_view item = text.substr(0, cut);
        // An empty item would read as the end of the list when data_to_text walks the bytes, so
        // "a\0\0b" is refused here.
        if (item.empty()) throw ToolError("invalid REG_MULTI_SZ data: it holds an empty string");
        bytes += sz_bytes(item);
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + kMultiSeparator.size());
        if (text.empty()) throw ToolError("invalid REG_MULTI_SZ data: it ends with an empty string");
    }
    // Empty text gives only the two zero bytes that end the list.
    return bytes + std::string(2, '\0');
}

}  // namespace

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::uint32_t parse_type_name(std::string_view name) {
    for (const auto& t : kTypeNames)
        if (t.type != REG_NONE && platform::equals_nocase(name, t.name)) return t.type;
    throw ToolError("unsupported type \"" + std::string(name) +
                    "\": use REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD or REG_BINARY");
}

std::string type_name(std::uint32_t type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.name;
    // For example, type 11 shows as REG_0xB.
    return platform::format("REG_0x%X", type);
}

std::string data_from_text(std::uint32_t type, std::string_view text) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return sz_bytes(text);
        case REG_MULTI_SZ:
            return parse_multi(text);
        case REG_DWORD:
            return dword_bytes(parse_dword(text));
        case REG_BINARY:
            return parse_binary(text);
    }
    // Types other than the five handled above, REG_NONE among them, cannot be set from /d text.
    throw ToolError(platform::format("type %u cannot be given as text", type));
}

std::string data_to_text(std::uint32_t type, std::string_view bytes) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) return sz_from_bytes(bytes);
    // A REG_DWORD of any other length falls through to the hex dump.
    if (type == REG_DWORD && bytes.size() == 4) return platform::format("0x%x", dword_from_bytes(bytes));
    if (type == REG_MULTI_SZ) {
        std::string text;
        // Items follow each other, each ended by its null; an empty item ends the list.
        for (std::size_t at = 0; at + 1 < bytes.size();) {
            const std::string item = sz_from_bytes(bytes.substr(at));
            if (item.empty()) break;
            if (!text.empty()) text += kMultiSeparator;
            text += item;
            at += platform::utf16_length(item) * 2 + 2;
        }
        return text;
    }
    std::string hex;
    for (const char c : bytes) hex += platform::format("%02X", static_cast<unsigned char>(c));
    return hex;
}

}  // namespace vqr::tools::vqrreg
