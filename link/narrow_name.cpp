/*
 * Converts null-terminated UTF-16 printer names to UTF-8. Text with an unpaired surrogate is
 * refused, and error 1113 is reported through the optional error pointer.
 */
#include "link/narrow_name.h"

#include <string_view>

#include "platform/core/text.h"

namespace vqr {

namespace {

bool IsValidUtf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate needs a low one right after it, and the pair is skipped together:
            // D83D DE00 passes, while D83D at the end fails.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low surrogate reached here has no high one before it.
            return false;
        }
    }
    return true;
}

}  // namespace

bool ConvertToNarrowName(const char16_t* pszName, std::string& strNarrow, int* piError) {
    const std::u16string_view name(pszName);
    if (!IsValidUtf16(name)) {
        if (piError) *piError = ERROR_NO_UNICODE_TRANSLATION;
        return false;
    }
    strNarrow = platform::utf16_to_utf8(name);
    return true;
}

}  // namespace vqr
