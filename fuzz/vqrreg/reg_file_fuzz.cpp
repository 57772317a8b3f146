// libFuzzer target for the parser of the files `vqrreg import` reads: any text parses or is
// refused with the tool's error, naming the line at fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/vqrreg/errors.h"
#include "tools/vqrreg/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vqr::tools::vqrreg;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        parse_reg_file(text);
    } catch (const ToolError&) {
        // Refused input is the expected outcome for most cases.
    }
    return 0;
}
