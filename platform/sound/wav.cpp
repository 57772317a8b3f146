/*
 * Parses RIFF WAVE bytes into a PcmSound. It checks the RIFF header, then walks the chunks within
 * the declared RIFF size, requiring exactly one valid "fmt " chunk before the first "data" chunk.
 * The data chunk is returned trimmed to whole frames. le() reads the little-endian unsigned fields
 * of 2 or 4 bytes.
 */
#include "platform/sound/wav.h"

namespace vqr::platform::sound {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kFmtSize = 16;

// Callers must ensure pos + n lies within `bytes`; there is no bounds check here.
std::uint32_t le(std::string_view bytes, std::size_t pos, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    return v;
}

std::optional<PcmFormat> parse_fmt(std::string_view body) {
    // Bytes past the first 16 of the fmt body are ignored, and only format tag 1 (plain PCM) is
    // accepted.
    if (body.size() < kFmtSize || le(body, 0, 2) != kFormatPcm) return std::nullopt;
    PcmFormat f;
    f.channels = static_cast<std::uint16_t>(le(body, 2, 2));
    f.rate = le(body, 4, 4);
    f.bits = static_cast<std::uint16_t>(le(body, 14, 2));
    // The block alignment must equal the frame size, for example 2 channels × 16 bits → 4 bytes.
    const std::uint32_t block_align = le(body, 12, 2);
    if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16) || f.rate == 0 ||
        block_align != f.frame_bytes()) {
        return std::nullopt;
    }
    return f;
}

}  // namespace

std::optional<PcmSound> parse_wav(std::string_view file) {
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE") return std::nullopt;
    // The RIFF size counts the bytes after the 8-byte chunk header. Widening to 64 bits keeps a
    // size near 2^32 from wrapping when 8 is added.
    const std::uint64_t riff_end = std::uint64_t{le(file, 4, 4)} + kChunkHeader;
    // The RIFF must hold at least its "WAVE" tag and must not run past the file.
    if (riff_end < 12 || riff_end > file.size()) return std::nullopt;
    const std::string_view riff = file.substr(0, static_cast<std::size_t>(riff_end));
    std::optional<PcmFormat> format;
    // The loop continues while a whole chunk header remains. pos never exceeds riff.size(), so the
    // subtraction cannot underflow.
    for (std::size_t pos = 12; riff.size() - pos >= kChunkHeader;) {
        const std::string_view id = riff.substr(pos, 4);
        const std::uint32_t size = le(riff, pos + 4, 4);
        pos += kChunkHeader;
        // Comparing against the remaining length, not pos + size, avoids overflow on huge sizes.
        if (size > riff.size() - pos) return std::nullopt;
        const std::string_view body = riff.substr(pos, size);
        if (id == "fmt ") {
            if (format) return std::nullopt;  // a second format would make the samples ambiguous
            format = parse_fmt(body);
            if (!format) return std::nullopt;
        } else if (id == "data") {
            // A data chunk that comes before any format is refused.
            if (!format) return std::nullopt;
            // For example, 4-byte frames and a 1001-byte body keep 1000 bytes.
            const std::size_t whole = body.size() - body.size() % format->frame_bytes();
            // The first data chunk ends the parse, and any chunks after it are never examined.
            return PcmSound{*format, std::string(body.substr(0, whole))};
        }
        // Chunks are padded to an even length; the pad byte may be missing after the last one.
        pos += size + (size & 1u);
        if (pos > riff.size()) break;
    }
    // This is reached when the RIFF holds no data chunk that fits.
    return std::nullopt;
}

}  // namespace vqr::platform::sound
