// Byte forms of REG_SZ and REG_DWORD data.
#include <algorithm>

#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace vqr::platform::reg {

// REG_SZ data carries its terminating null.
std::string sz_bytes(std::string_view utf8) { return utf16le_bytes(utf8_to_utf16(utf8)).append(2, '\0'); }

std::string sz_from_bytes(std::string_view bytes) {
    std::u16string units = utf16_from_le_bytes(bytes);
    // Without a null, find returns npos and min keeps every unit; with a null at unit 3, units 0
    // to 2 remain.
    units.resize(std::min(units.size(), units.find(u'\0')));
    return utf16_to_utf8(units);
}

std::string dword_bytes(std::uint32_t value) {
    std::string out(4, '\0');
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::uint32_t dword_from_bytes(std::string_view bytes) {
    if (bytes.size() < 4) return 0;
    std::uint32_t value = 0;
    // Reading from byte 3 down leaves byte 0 lowest, so 78 56 34 12 gives 0x12345678; bytes after
    // the fourth are ignored.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

}  // namespace vqr::platform::reg
