#pragma once
// The byte layout of requests between processes: little-endian integers and length-prefixed
// byte strings. A reader that runs past its data turns not-ok and answers zeros from then on.
#include <cstdint>
#include <string>
#include <string_view>

namespace vqr::platform::ui::backend {

class WireWriter {
public:
    WireWriter& u8(std::uint8_t v);
    WireWriter& u32(std::uint32_t v);
    WireWriter& u64(std::uint64_t v);
    WireWriter& i64(std::int64_t v) { return u64(static_cast<std::uint64_t>(v)); }
    WireWriter& bytes(std::string_view v);
    const std::string& data() const { return buf_; }

private:
    std::string buf_;
};

class WireReader {
public:
    explicit WireReader(std::string_view data) : data_(data) {}
    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    std::string bytes();
    // True when every read so far found its bytes.
    bool ok() const { return ok_; }

private:
    std::uint64_t little_endian(std::size_t n);

    std::string_view data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace vqr::platform::ui::backend
