/*
 * Turns an export's UTF-16 argument, which may be null, into UTF-8, with null becoming the empty
 * string.
 */
#include "monitor_api/export_args.h"

#include "platform/core/text.h"

namespace vqr {

std::string ArgText(const char16_t* pszText) {
    return pszText == nullptr ? std::string() : platform::utf16_to_utf8(pszText);
}

}  // namespace vqr
