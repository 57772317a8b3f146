// Any bytes a resource module holds as a wave must parse or be refused without reading past
// them; an accepted sound is a whole number of frames of a supported format, taken from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sound/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto sound = vqr::platform::sound::parse_wav(file);
    if (!sound) return 0;
    const auto& f = sound->format;
    if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16) || f.rate == 0) std::abort();
    if (sound->samples.size() % f.frame_bytes() != 0 || sound->samples.size() > size) std::abort();
    if (!sound->samples.empty() && file.find(sound->samples) == std::string_view::npos) std::abort();
    return 0;
}
