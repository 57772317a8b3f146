#pragma once
// DCE UUIDs as they travel in little-endian NDR: the first three fields swapped, the rest as is.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vqr::platform::rpc {

struct Uuid {
    std::array<std::uint8_t, 16> wire{};  // little-endian wire form

    // Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (either letter case).
    static std::optional<Uuid> parse(std::string_view text);
    std::string to_string() const;
    bool is_nil() const;
    friend bool operator==(const Uuid&, const Uuid&) = default;
};

// An interface or transfer syntax: UUID and version (major in the low 16 bits on the wire).
struct SyntaxId {
    Uuid uuid;
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    friend bool operator==(const SyntaxId&, const SyntaxId&) = default;
};

// NDR 2.0, the only transfer syntax spoken here.
const SyntaxId& ndr_syntax();

}  // namespace vqr::platform::rpc
