#pragma once
// Byte encodings of profile files: how a file's bytes become UTF-8 text and back again.
#include <string>
#include <string_view>

namespace vqr::platform::profile {

enum class Encoding {
    utf8,      // valid UTF-8 without a byte-order mark (pure ASCII files land here too)
    utf8_bom,  // EF BB BF first
    utf16le,   // FF FE first
    latin1,    // 8-bit text that is not valid UTF-8
};

struct DecodedText {
    Encoding encoding;
    std::string text;  // UTF-8, byte-order mark removed
};

DecodedText decode_text(std::string_view bytes);

// Writes `text` back in `encoding`. 8-bit text that cannot hold the text, or whose bytes would
// read back as UTF-8 and so change meaning, is written as UTF-8 instead: nothing is lost.
std::string encode_text(std::string_view text, Encoding encoding);

}  // namespace vqr::platform::profile
