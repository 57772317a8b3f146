#pragma once
// Byte encodings of profile files: how a file's bytes become UTF-8 text and back again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One line of a file: its text as UTF-8, its line end ("\r\n", "\n" or "" for a last line
// without one), and the bytes its text was read from while it is unchanged.
struct SourceLine {
    std::string text;
    std::string end;
    std::optional<std::string> raw;
};

struct DecodedLines {
    Encoding encoding;
    std::vector<SourceLine> lines;
};

// The file's lines, each decoded on its own, so a bad sequence (which decoding replaces with
// U+FFFD) touches only the text of its own line.
DecodedLines decode_lines(std::string_view bytes);

// Writes lines back: unchanged lines as the bytes they were read from, so a line nobody changed
// stays byte for byte; changed ones in `encoding`. When the encoding cannot hold a changed line,
// or a Latin-1 file would read back as UTF-8, the whole text is written as encode_text does.
std::string encode_lines(const std::vector<SourceLine>& lines, Encoding encoding);

}  // namespace vqr::platform::profile
