// libFuzzer target for the install data file reader: any bytes of a file, decoded as the reader
// decodes the file it finds, parsed, and looked up under the keys and names of the test and
// installed drivers. A string entry is never empty, and no entry is both a string and a DWORD.
// SYSTEMDIR expands to a folder of a root in the working directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/config/dat_reader.h"
#include "fuzz/support/fuzz_root.h"
#include "platform/profile/encoding.h"

namespace {

constexpr struct {
    const char* pszKey;
    const char* pszValue;
} LOOKUPS[] = {
    {"Software\\KALMO\\VQR3\\Driver\\D", "V"},
    {"Software\\KALMO\\VQR3\\Driver\\D", "A"},
    {"Software\\KALMO\\VQR3\\Driver\\VQR Inkjet Series", "InstallPath"},
    {"Software\\KALMO\\VQR3\\Driver\\VQR Inkjet Series", "TWAPI32"},
    {"Software\\KALMO\\VQR3\\Driver\\VQR Inkjet Series", "K_SRCV"},
    {"Software\\KALMO\\VQR3\\Driver\\VQR Inkjet Series", "TWAPI_VERSION"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqr::fuzz::use_root_in_working_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vqr::DatReader reader;
    reader.Load(vqr::platform::profile::decode_text(bytes).text, "/drivers/VQR Inkjet Series");
    for (const auto& lookup : LOOKUPS) {
        const std::optional<std::string> text = reader.FindString(lookup.pszKey, lookup.pszValue);
        const std::optional<std::uint32_t> number = reader.FindDword(lookup.pszKey, lookup.pszValue);
        if ((text && text->empty()) || (text && number)) std::abort();
    }
    return 0;
}
