#pragma once
// Builds WAVE files byte by byte, so tests can make good ones and break them on purpose.
#include <cstdint>
#include <string>
#include <string_view>

namespace vqr::test::wav {

inline std::string le(std::uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// A chunk with its header and, for odd sizes, the pad byte.
inline std::string chunk(std::string_view id, std::string_view body) {
    std::string out = std::string(id) + le(static_cast<std::uint32_t>(body.size()), 4) + std::string(body);
    if (body.size() % 2 != 0) out.push_back('\0');
    return out;
}

struct Fmt {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    std::uint16_t align = 0;  // 0: channels * bits / 8
};

inline std::string fmt_body(const Fmt& f) {
    const std::uint16_t align = f.align != 0 ? f.align : static_cast<std::uint16_t>(f.channels * f.bits / 8);
    return le(f.tag, 2) + le(f.channels, 2) + le(f.rate, 4) + le(f.rate * align, 4) + le(align, 2) + le(f.bits, 2);
}

// "RIFF", the size of what follows, "WAVE" and the chunks.
inline std::string riff(std::string_view chunks) {
    return "RIFF" + le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + std::string(chunks);
}

// A whole file: `frames` frames, every sample byte being `fill`.
inline std::string file(const Fmt& f, std::uint32_t frames, char fill = '\x11') {
    return riff(chunk("fmt ", fmt_body(f)) + chunk("data", std::string(frames * f.channels * (f.bits / 8u), fill)));
}

}  // namespace vqr::test::wav
