// Byte forms of REG_SZ and REG_DWORD data.
#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace vqr::platform::reg {

std::string sz_bytes(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    std::string out;
    out.reserve(units.size() * 2 + 2);
    for (const char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    out.append(2, '\0');
    return out;
}

std::string sz_from_bytes(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto u = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (u == 0) break;
        units += u;
    }
    return utf16_to_utf8(units);
}

std::string dword_bytes(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::uint32_t dword_from_bytes(std::string_view bytes) {
    if (bytes.size() < 4) return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

}  // namespace vqr::platform::reg
