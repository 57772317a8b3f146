// Fuzzes the profile file parser with any bytes, and checks that an edit reads back as written
// and leaves every other section's lines as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/text.h"
#include "platform/profile/document.h"

using vqr::platform::profile::Document;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Document doc = Document::parse(bytes);
    const auto names = doc.section_names();
    for (const auto& name : names) {
        for (const auto& key : doc.key_names(name)) (void)doc.value(name, key);
        (void)doc.section_lines(name);
    }

    // A serialized document parses to the same sections and lines.
    const Document again = Document::parse(doc.serialize());
    if (again.section_names() != names) std::abort();
    for (const auto& name : names) {
        if (again.section_lines(name) != doc.section_lines(name)) std::abort();
    }

    // Setting a value makes it readable and touches no other section.
    doc.set_value("Fuzz Section", "Fuzz.Key", "value");
    const Document edited = Document::parse(doc.serialize());
    if (edited.value("fuzz section", "FUZZ.KEY") != "value") std::abort();
    for (const auto& name : names) {
        if (vqr::platform::equals_nocase(name, "Fuzz Section")) continue;
        if (edited.section_lines(name) != again.section_lines(name)) std::abort();
    }
    return 0;
}
