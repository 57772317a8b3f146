#pragma once
// NDR 2.0 little-endian marshalling of the few shapes the interfaces here use: 32-bit integers,
// context handles, [string] UTF-16 strings and conformant varying byte arrays. Every item is
// aligned to its size from the start of the stub data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rpc/uuid.h"

namespace vqr::platform::rpc {

// An RPC context handle: 4 attribute bytes and a UUID; all zero means "none".
struct ContextHandle {
    std::uint32_t attributes = 0;
    Uuid uuid;
    bool is_null() const { return attributes == 0 && uuid.is_nil(); }
    friend bool operator==(const ContextHandle&, const ContextHandle&) = default;
};

class NdrWriter {
public:
    void u32(std::uint32_t value);
    void context(const ContextHandle& handle);
    // A [string] wide string: max count, offset 0, actual count (all with the terminator), units.
    void wide_string(std::u16string_view text);
    // A conformant varying array whose size and length are both bytes.size().
    void byte_array(std::string_view bytes);

    const std::string& bytes() const { return bytes_; }

private:
    void align(std::size_t n);
    std::string bytes_;
};

// Reads stub data; the first failure (short data, counts that disagree or exceed a limit) sticks
// and every later read answers empty values, so callers check ok() once at the end.
class NdrReader {
public:
    explicit NdrReader(std::string_view bytes) : bytes_(bytes) {}

    std::uint32_t u32();
    ContextHandle context();
    // Terminated UTF-16 string of at most `maxUnits` units including the terminator.
    std::u16string wide_string(std::size_t maxUnits);
    // Conformant varying byte array of at most `maxBytes` bytes; offset must be 0.
    std::string byte_array(std::size_t maxBytes);

    bool ok() const { return ok_; }
    // True when every byte was consumed.
    bool at_end() const;

private:
    bool align(std::size_t n);
    bool take(std::size_t n, std::string_view& out);

    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace vqr::platform::rpc
