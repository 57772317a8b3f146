/*
 * Encodes and decodes the request fields. The writer appends each integer low byte first, and
 * bytes writes a u32 length followed by the raw data. The reader decodes the same layout through
 * little_endian and turns not-ok as soon as a read would pass the end.
 */
#include "platform/ui/backend/wire.h"

namespace vqr::platform::ui::backend {

WireWriter& WireWriter::u8(std::uint8_t v) {
    buf_.push_back(static_cast<char>(v));
    return *this;
}

WireWriter& WireWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
}

WireWriter& WireWriter::u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) buf_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
}

WireWriter& WireWriter::bytes(std::string_view v) {
    // "ab" is written as 02 00 00 00 'a' 'b'.
    u32(static_cast<std::uint32_t>(v.size()));
    buf_.append(v);
    return *this;
}

std::uint64_t WireReader::little_endian(std::size_t n) {
    // pos_ never passes data_.size(), so the subtraction cannot wrap. Reading a u32 with 3 bytes
    // left fails and leaves pos_ unchanged.
    if (!ok_ || data_.size() - pos_ < n) {
        ok_ = false;
        return 0;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += n;
    return v;
}

std::uint8_t WireReader::u8() { return static_cast<std::uint8_t>(little_endian(1)); }
std::uint32_t WireReader::u32() { return static_cast<std::uint32_t>(little_endian(4)); }
std::uint64_t WireReader::u64() { return little_endian(8); }

// If the length claims more bytes than remain, the result is empty and the reader stays not-ok.
std::string WireReader::bytes() {
    const std::uint32_t n = u32();
    if (!ok_ || data_.size() - pos_ < n) {
        ok_ = false;
        return {};
    }
    std::string v(data_.substr(pos_, n));
    pos_ += n;
    return v;
}

}  // namespace vqr::platform::ui::backend
