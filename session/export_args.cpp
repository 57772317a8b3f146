/*
 * Turns export arguments into library types: a null UTF-16 pointer becomes empty UTF-8 text, and
 * LeadingNumber parses only the trimmed field before the first comma.
 */
#include "session/export_args.h"

#include <charconv>

#include "platform/core/text.h"

namespace vqr {

std::string ArgText(const char16_t* pszText) {
    return pszText == nullptr ? std::string() : platform::utf16_to_utf8(pszText);
}

int LeadingNumber(std::string_view strText) {
    const std::string_view strField = platform::trim(strText.substr(0, strText.find(',')));
    int iValue = 0;
    const std::from_chars_result result = std::from_chars(strField.data(), strField.data() + strField.size(), iValue);
    // A failed parse gives 0, e.g. for "abc" or ",5"; "30x" gives 30 because from_chars stops at
    // the first non-digit.
    return result.ec == std::errc() ? iValue : 0;
}

}  // namespace vqr
