#pragma once
// The data the crash test's writer stores for value number i, so the test can check it.
#include <cstdint>
#include <string>

namespace vqr::test {

inline std::string pattern_bytes(std::uint32_t i) {
    std::string bytes(2048, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((i * 31 + k * 7) & 0xFF);
    return bytes;
}

}  // namespace vqr::test
