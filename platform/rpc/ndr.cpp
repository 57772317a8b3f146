/*
 * Implements the NDR writer and reader. The writer appends little-endian values, padding with zero
 * bytes so each 32-bit value lands on a multiple of 4 from the start of its buffer. The reader
 * walks a position through a borrowed view and clears ok_ on the first short read or bad count.
 */
#include "platform/rpc/ndr.h"

namespace vqr::platform::rpc {
namespace {

std::uint32_t load_u32(std::string_view b) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[3])) << 24;
}

}  // namespace

void NdrWriter::align(std::size_t n) {
    while (bytes_.size() % n != 0) bytes_ += '\0';
}

void NdrWriter::u32(std::uint32_t value) {
    align(4);
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Twenty bytes: the attributes, then the 16 UUID bytes in their stored order, with no alignment
// for the UUID.
void NdrWriter::context(const ContextHandle& handle) {
    u32(handle.attributes);
    bytes_.append(reinterpret_cast<const char*>(handle.uuid.wire.data()), handle.uuid.wire.size());
}

// For u"ab" this writes the counts 3, 0, 3 and then the bytes 61 00 62 00 00 00.
void NdrWriter::wide_string(std::u16string_view text) {
    const auto count = static_cast<std::uint32_t>(text.size() + 1);
    u32(count);
    u32(0);
    u32(count);
    for (char16_t c : text) {
        bytes_ += static_cast<char>(c & 0xFF);
        bytes_ += static_cast<char>(c >> 8);
    }
    bytes_.append(2, '\0');
}

void NdrWriter::byte_array(std::string_view bytes) {
    const auto count = static_cast<std::uint32_t>(bytes.size());
    u32(count);
    u32(0);
    u32(count);
    bytes_.append(bytes);
}

bool NdrReader::align(std::size_t n) {
    // Rounds the position up, e.g. 5 to 8 for n = 4, and fails if that passes the end.
    const std::size_t padded = (pos_ + n - 1) / n * n;
    if (padded > bytes_.size()) return ok_ = false;
    pos_ = padded;
    return true;
}

bool NdrReader::take(std::size_t n, std::string_view& out) {
    // Comparing n with the remaining size avoids overflow in pos_ + n.
    if (!ok_ || n > bytes_.size() - pos_) return ok_ = false;
    out = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
}

std::uint32_t NdrReader::u32() {
    std::string_view b;
    if (!ok_ || !align(4) || !take(4, b)) return 0;
    return load_u32(b);
}

ContextHandle NdrReader::context() {
    ContextHandle h;
    h.attributes = u32();
    std::string_view b;
    if (!take(16, b)) return {};
    for (std::size_t i = 0; i < 16; ++i) h.uuid.wire[i] = static_cast<std::uint8_t>(b[i]);
    return h;
}

std::u16string NdrReader::wide_string(std::size_t maxUnits) {
    const std::uint32_t max = u32();
    const std::uint32_t offset = u32();
    const std::uint32_t actual = u32();
    std::string_view b;
    // The size_t multiply keeps a huge count from wrapping, and actual == 0 is refused so
    // text.back() below has a unit to read; max may exceed actual, and only actual units are read.
    if (!ok_ || offset != 0 || actual == 0 || actual > max || actual > maxUnits || !take(std::size_t{actual} * 2, b)) {
        ok_ = false;
        return {};
    }
    std::u16string text;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        text += static_cast<char16_t>(static_cast<std::uint8_t>(b[i]) | static_cast<std::uint8_t>(b[i + 1]) << 8);
    // Exactly one NUL is allowed, as the last unit, and it is dropped from the result.
    if (text.back() != u'\0' || text.find(u'\0') != text.size() - 1) {
        ok_ = false;
        return {};
    }
    text.pop_back();
    return text;
}

std::string NdrReader::byte_array(std::size_t maxBytes) {
    const std::uint32_t max = u32();
    const std::uint32_t offset = u32();
    const std::uint32_t actual = u32();
    std::string_view b;
    // Unlike wide_string, the maximum and actual counts must match.
    if (!ok_ || offset != 0 || actual != max || actual > maxBytes || !take(actual, b)) {
        ok_ = false;
        return {};
    }
    return std::string(b);
}

bool NdrReader::at_end() const { return ok_ && pos_ == bytes_.size(); }

}  // namespace vqr::platform::rpc
