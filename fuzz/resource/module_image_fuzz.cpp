// libFuzzer target for reading a resource module file: the ELF section lookup, the resource
// directory and the decoders of dialogs, menus and version values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/resource/blob.h"
#include "platform/elf/section.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vqr::platform::res;
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    std::string error;
    // Whole files and bare blobs both reach the blob reader.
    const auto section = vqr::platform::elf::section_in_image(image, kBlobSection, error);
    const auto views = parse_blob(section.value_or(image), error);
    if (!views) return 0;
    for (const BlobView& v : *views) {
        decode_dialog(v.data);
        decode_menu(v.data);
        decode_version(v.data);
    }
    return 0;
}
