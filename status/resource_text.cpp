/*
 * Fills placeholders in resource strings by plain substitution and shortens UTF-8 text by its
 * UTF-16 length.
 */
#include "status/resource_text.h"

#include "platform/core/text.h"

namespace vqr {

std::string FormatResourceText(std::string_view strFormat, const std::vector<std::string>& args) {
    std::string strOut;
    std::size_t nArg = 0;
    for (std::size_t i = 0; i < strFormat.size(); ++i) {
        const char c = strFormat[i];
        const char next = i + 1 < strFormat.size() ? strFormat[i + 1] : '\0';
        // e.g. "%s of %d%%" with {"3", "5"} gives "3 of 5%"; a trailing lone % is copied as it
        // stands.
        if (c == '%' && (next == 's' || next == 'd')) {
            if (nArg < args.size()) strOut += args[nArg++];
            ++i;
        } else if (c == '%' && next == '%') {
            strOut += '%';
            ++i;
        } else {
            strOut += c;
        }
    }
    return strOut;
}

std::string TruncateUtf16(std::string_view strText, std::size_t nUnits) {
    std::u16string wide = platform::utf8_to_utf16(strText);
    // Text that already fits is returned unchanged, without a round trip through UTF-16.
    if (wide.size() <= nUnits) return std::string(strText);
    wide.resize(nUnits);
    // A kept high surrogate would lose its low half, so it is dropped; a cut at 127 units that
    // ends on one leaves 126.
    if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
    return platform::utf16_to_utf8(wide);
}

}  // namespace vqr
