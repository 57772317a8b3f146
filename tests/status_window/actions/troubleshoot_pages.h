#pragma once
// Builds the bytes of trouble-shooting viewer pages for data resources made in tests.
#include <cstdint>
#include <string>

namespace vqr::test {

// One page entry: text string id, frame count, first frame bitmap id and flags, 16-bit little-endian.
inline std::string Page(std::uint16_t wText, std::uint16_t wFrames, std::uint16_t wFirst, std::uint16_t wFlags) {
    std::string s;
    for (const std::uint16_t w : {wText, wFrames, wFirst, wFlags}) {
        s.push_back(static_cast<char>(w & 0xFF));
        s.push_back(static_cast<char>(w >> 8));
    }
    return s;
}

}  // namespace vqr::test
