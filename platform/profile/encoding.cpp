#include "platform/profile/encoding.h"

#include "platform/core/text.h"

namespace vqr::platform::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Bom = "\xFF\xFE";

// Decoding replaces bad sequences, so only valid UTF-8 survives a round trip unchanged.
bool is_valid_utf8(std::string_view bytes) { return utf16_to_utf8(utf8_to_utf16(bytes)) == bytes; }

bool is_ascii(std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) return false;
    }
    return true;
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::u16string wide;
    wide.reserve(bytes.size());
    for (unsigned char c : bytes) wide += static_cast<char16_t>(c);
    return utf16_to_utf8(wide);
}

// False when a character lies outside Latin-1.
bool utf8_to_latin1(std::string_view text, std::string& out) {
    for (char16_t u : utf8_to_utf16(text)) {
        if (u > 0xFF) return false;
        out += static_cast<char>(u);
    }
    return true;
}

}  // namespace

DecodedText decode_text(std::string_view bytes) {
    if (bytes.starts_with(kUtf16Bom))
        return {Encoding::utf16le, utf16_to_utf8(utf16_from_le_bytes(bytes.substr(kUtf16Bom.size())))};
    if (bytes.starts_with(kUtf8Bom)) {
        const std::string_view body = bytes.substr(kUtf8Bom.size());
        return {Encoding::utf8_bom, utf16_to_utf8(utf8_to_utf16(body))};
    }
    if (is_valid_utf8(bytes)) return {Encoding::utf8, std::string(bytes)};
    return {Encoding::latin1, latin1_to_utf8(bytes)};
}

std::string encode_text(std::string_view text, Encoding encoding) {
    switch (encoding) {
        case Encoding::utf16le:
            return std::string(kUtf16Bom) + utf16le_bytes(utf8_to_utf16(text));
        case Encoding::utf8_bom:
            return std::string(kUtf8Bom) + std::string(text);
        case Encoding::latin1: {
            std::string out;
            if (utf8_to_latin1(text, out) && (is_ascii(out) || !is_valid_utf8(out))) return out;
            return std::string(text);
        }
        case Encoding::utf8:
            break;
    }
    return std::string(text);
}

}  // namespace vqr::platform::profile
