#pragma once
// RIFF WAVE files holding PCM: 8-bit unsigned or 16-bit signed little-endian samples, one or two
// channels, any sample rate. Anything else, and any chunk that does not fit the file, is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vqr::platform::sound {

struct PcmFormat {
    std::uint16_t channels = 0;       // 1 or 2
    std::uint32_t rate = 0;           // frames per second
    std::uint16_t bits = 0;           // 8 or 16
    std::uint32_t frame_bytes() const { return static_cast<std::uint32_t>(channels) * (bits / 8u); }
};

struct PcmSound {
    PcmFormat format;
    std::string samples;  // interleaved, whole frames only
};

// The sound in `file`, or nullopt when it is no PCM WAVE file of the kinds above.
std::optional<PcmSound> parse_wav(std::string_view file);

}  // namespace vqr::platform::sound
