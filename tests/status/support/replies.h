#pragma once
// Builders of raw status replies in the three forms the printer sends.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::test {

using Bytes = std::vector<std::uint8_t>;

// One binary field: code, length byte (the data size unless given), data.
struct Field {
    std::uint8_t byCode;
    Bytes data;
    int iLength = -1;
};

// "@BDC ST2\r\n", the little-endian length of the fields (unless given) and the fields.
Bytes BinaryReply(std::initializer_list<Field> fields, int iDataLength = -1);

// Common fields.
Field StatusField(std::uint8_t byStatus);
Field ErrorField(std::uint8_t byError);
Field WarnField(Bytes warnings);
// Ink field of three-byte entries (ink code, colour, remaining).
Field InkField(std::initializer_list<Bytes> entries, std::uint8_t byEntrySize = 3);

// "@BDC ST\r\n", the text and the terminator byte (none when 0).
Bytes AsciiReply(std::string_view text, std::uint8_t byTerminator = 0x0C);

// "hbm" followed by the bytes.
Bytes ShortReply(Bytes records);

}  // namespace vqr::test
