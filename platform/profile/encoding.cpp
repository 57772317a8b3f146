/*
 * Detects a profile file's byte encoding and converts between its bytes and UTF-8 text. A leading
 * byte-order mark decides the encoding; without one, the bytes are UTF-8 if they survive a UTF-8
 * round trip and Latin-1 otherwise. decode_text and encode_text work on a whole file. decode_lines
 * splits a file at line feeds found in its own code units, decodes each line on its own and keeps
 * the line's bytes. encode_lines writes those bytes back where it can and falls back to
 * encode_text for the whole text as soon as one line cannot be written exactly.
 */
#include "platform/profile/encoding.h"

#include "platform/core/text.h"

namespace vqr::platform::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Bom = "\xFF\xFE";

// Decoding replaces bad sequences, so only valid UTF-8 survives a round trip unchanged.
bool is_valid_utf8(std::string_view bytes) { return utf16_to_utf8(utf8_to_utf16(bytes)) == bytes; }

// Pure ASCII reads the same as Latin-1 and as UTF-8, so such output can never be misread.
bool is_ascii(std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) return false;
    }
    return true;
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::u16string wide;
    wide.reserve(bytes.size());
    // Latin-1 is the first 256 code points, so each byte becomes the character of equal value and
    // no byte is rejected.
    for (unsigned char c : bytes) wide += static_cast<char16_t>(c);
    return utf16_to_utf8(wide);
}

// False when a character lies outside Latin-1.
bool utf8_to_latin1(std::string_view text, std::string& out) {
    for (char16_t u : utf8_to_utf16(text)) {
        // Characters beyond the Basic Multilingual Plane arrive as surrogate halves above 0xFF and
        // also fail. `out` may then hold a partial result, which every caller discards.
        if (u > 0xFF) return false;
        out += static_cast<char>(u);
    }
    return true;
}

Encoding detect(std::string_view bytes) {
    if (bytes.starts_with(kUtf16Bom)) return Encoding::utf16le;
    if (bytes.starts_with(kUtf8Bom)) return Encoding::utf8_bom;
    // Empty and pure ASCII input count as valid UTF-8. Anything else that fails the round trip is
    // taken as Latin-1, which accepts every byte.
    return is_valid_utf8(bytes) ? Encoding::utf8 : Encoding::latin1;
}

std::string_view byte_order_mark(Encoding encoding) {
    switch (encoding) {
        case Encoding::utf16le: return kUtf16Bom;
        case Encoding::utf8_bom: return kUtf8Bom;
        case Encoding::utf8:
        case Encoding::latin1: break;
    }
    return {};
}

// Text of bytes in the encoding, byte-order mark already removed.
std::string decode_body(std::string_view body, Encoding encoding) {
    switch (encoding) {
        case Encoding::utf16le: return utf16_to_utf8(utf16_from_le_bytes(body));
        // Unlike plain utf8, the body after a mark was never validated, so the round trip replaces
        // bad sequences here.
        case Encoding::utf8_bom: return utf16_to_utf8(utf8_to_utf16(body));
        case Encoding::latin1: return latin1_to_utf8(body);
        case Encoding::utf8: break;
    }
    // detect found the whole file valid, and a split at 0A bytes cannot cut a multibyte sequence,
    // so each line's body is already valid.
    return std::string(body);
}

// The text in the encoding; nullopt when the encoding cannot hold it.
std::optional<std::string> encode_exactly(std::string_view text, Encoding encoding) {
    switch (encoding) {
        // UTF-16LE can hold any text, so this case never answers nullopt. The mark is left out
        // because encode_lines writes it once, at the start.
        case Encoding::utf16le: return utf16le_bytes(utf8_to_utf16(text));
        case Encoding::latin1: {
            std::string out;
            if (!utf8_to_latin1(text, out)) return std::nullopt;
            return out;
        }
        case Encoding::utf8:
        case Encoding::utf8_bom: break;
    }
    return std::string(text);
}

}  // namespace

DecodedText decode_text(std::string_view bytes) {
    const Encoding encoding = detect(bytes);
    return {encoding, decode_body(bytes.substr(byte_order_mark(encoding).size()), encoding)};
}

std::string encode_text(std::string_view text, Encoding encoding) {
    switch (encoding) {
        case Encoding::utf16le:
            return std::string(kUtf16Bom) + utf16le_bytes(utf8_to_utf16(text));
        case Encoding::utf8_bom:
            return std::string(kUtf8Bom) + std::string(text);
        case Encoding::latin1: {
            std::string out;
            // Text "é" becomes the single byte E9, which is not valid UTF-8, so it is kept. Text
            // "Ã©" becomes C3 A9, which would read back as "é", so the text is written as UTF-8
            // instead.
            if (utf8_to_latin1(text, out) && (is_ascii(out) || !is_valid_utf8(out))) return out;
            return std::string(text);
        }
        case Encoding::utf8:
            break;
    }
    return std::string(text);
}

}  // namespace vqr::platform::profile

namespace vqr::platform::profile {

// Example: "a\r\nb" gives {"a","\r\n"} and {"b",""}. A final line feed makes no empty last line,
// so "a\n" gives one line, and empty input gives none.
DecodedLines decode_lines(std::string_view bytes) {
    DecodedLines out{detect(bytes), {}};
    std::string_view rest = bytes.substr(byte_order_mark(out.encoding).size());
    // A line feed is one code unit: the byte 0A, or 0A 00 at an even offset in UTF-16LE.
    const std::size_t unit = out.encoding == Encoding::utf16le ? 2 : 1;
    const std::string_view lf = unit == 2 ? std::string_view("\n\0", 2) : std::string_view("\n");
    const std::string_view cr = unit == 2 ? std::string_view("\r\0", 2) : std::string_view("\r");
    while (!rest.empty()) {
        std::size_t at = 0;
        while (at + unit <= rest.size() && rest.substr(at, unit) != lf) at += unit;
        // When no full unit is left, the rest is a last line without a line end; in UTF-16LE that
        // includes an odd trailing byte.
        const bool ended = at + unit <= rest.size();
        std::string_view body = ended ? rest.substr(0, at) : rest;
        std::string end;
        if (ended) {
            end = "\n";
            // Only a CR directly before the LF is removed; a lone CR stays in the text.
            if (body.size() >= unit && body.substr(body.size() - unit) == cr) {
                body.remove_suffix(unit);
                end = "\r\n";
            }
            rest.remove_prefix(at + unit);
        } else {
            rest = {};
        }
        out.lines.push_back(SourceLine{decode_body(body, out.encoding), std::move(end), std::string(body)});
    }
    return out;
}

std::string encode_lines(const std::vector<SourceLine>& lines, Encoding encoding) {
    std::string out(byte_order_mark(encoding));
    std::string text;
    bool exact = true;
    for (const SourceLine& line : lines) {
        text += line.text + line.end;
        // Once a line fails, later lines only add to `text`, so the fallback still covers the
        // whole file.
        if (!exact) continue;
        // A UTF-16LE file cut inside its last unit leaves that line an odd number of bytes: as read,
        // they would shift everything written after them by one byte, so the line is written anew.
        const bool aligned = !line.raw || encoding != Encoding::utf16le || line.raw->size() % 2 == 0 ||
                             (&line == &lines.back() && line.end.empty());
        std::optional<std::string> bytes = line.raw && aligned ? line.raw : encode_exactly(line.text, encoding);
        exact = bytes.has_value();
        // The line end is "\r\n", "\n" or "", which every encoding can hold, so this dereference
        // always has a value.
        if (exact) out += *bytes + *encode_exactly(line.end, encoding);
    }
    // Raw Latin-1 lines joined with newly encoded ones could together form valid UTF-8, so
    // encode_text's check is repeated on the assembled bytes.
    if (exact && encoding == Encoding::latin1) exact = is_ascii(out) || !is_valid_utf8(out);
    return exact ? out : encode_text(text, encoding);
}

}  // namespace vqr::platform::profile
