// libFuzzer target for the virtual printer's state file codec. Any text decodes or is refused;
// a decoded state, written again, reads back as the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/printer/state_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vqr::sim::printer;
    const auto state = decode_state(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!state) return 0;
    const std::string written = encode_state(*state);
    const auto again = decode_state(written);
    if (!again || encode_state(*again) != written) std::abort();
    return 0;
}
