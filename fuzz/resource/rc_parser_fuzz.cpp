// libFuzzer target for the resource compiler's source parser. Files the input names are looked up
// under a folder that does not exist, so only the parser and its error paths run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/vqrrc/compile.h"
#include "tools/vqrrc/compile_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        vqr::tools::vqrrc::compile_rc_text(text, "/nonexistent-vqr-fuzz/fuzz.rc", {"VQR_PRODUCT_VERSION=\"1.0\""});
    } catch (const vqr::tools::vqrrc::CompileError&) {
        // Rejected input is the expected outcome for most cases.
    }
    return 0;
}
