// Feeds arbitrary bytes to the version-note reader as an ELF image.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/version/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    vqr::platform::version_value_from_image(image, "ProductVersion");
    return 0;
}
