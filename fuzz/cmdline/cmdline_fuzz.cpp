// libFuzzer target for the command-line tokeniser and the option-file reader. The first byte
// picks what the rest is:
//   0  option file bytes, decoded and applied as the tray program does;
//   1  a UTF-8 command line, tokenised;
//   2  four values separated by 0x01 (printer, driver, port, model ID): written by the option
//      file builder and read back, which must give the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cmdline/command_info.h"
#include "foundation/cmdline/option_file.h"
#include "foundation/cmdline/option_file_builder.h"
#include "foundation/cmdline/option_tokenizer.h"
#include "platform/core/text.h"

namespace {

using vqr::platform::utf16_to_utf8;
using vqr::platform::utf8_to_utf16;

void RoundTrip(std::string_view input) {
    std::vector<std::string> values(4);
    std::size_t field = 0;
    for (const char c : input) {
        if (c == '\x01') {
            if (++field == values.size()) break;
        } else {
            values[field].push_back(c);
        }
    }
    // Only text that survives UTF-16 can come back unchanged.
    for (std::string& value : values) value = utf16_to_utf8(utf8_to_utf16(value));

    vqr::OptionFileBuilder builder;
    builder.m_strPrinter = values[0];
    builder.m_strDriver = values[1];
    builder.m_strPort = values[2];
    builder.m_strModelID = values[3];
    const std::optional<std::u16string> text = builder.text();
    if (!text) return;
    vqr::CommandInfo info;
    info.ApplyOptions(*text);
    if (info.m_szPrinterName != values[0] || info.m_szDriverName != values[1] || info.m_szPortName != values[2] ||
        info.m_szModelID != values[3] || info.m_fRemove || info.m_fIconInstall || info.m_IconFrom != 0 ||
        !info.m_szOptionFile.empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        vqr::CommandInfo info;
        info.ApplyOptions(vqr::DecodeOptionFile(rest));
        break;
    }
    case 1:
        vqr::TokeniseOptions(utf8_to_utf16(rest));
        break;
    default:
        RoundTrip(rest);
        break;
    }
    return 0;
}
