// The stand-in URL-redirection module: every address lies under the reserved test domain
// shop.example, one path per category, the model name (percent-escaped) after it and the
// additional text, when given, as the query.
#include <cstdlib>
#include <cstring>
#include <string>

#include "ink_order/go_kalmo_entry_points.h"
#include "platform/core/format.h"
#include "platform/core/text.h"

namespace {

// One row that maps a category number to the path segment after the domain.
struct CategoryPath {
    int category;
    const char* path;
};

constexpr CategoryPath kPaths[] = {
    {2, "buy-ink"},
    {6, "support"},
    {7, "smart-order"},
    {11, "introduction"},
};

// Only the low byte of the category is compared, so 0x102 (258) finds the row for 2. A category
// with no row gets "category-" and the full value, for example 13 gives "category-13".
std::string category_path(int category) {
    for (const CategoryPath& row : kPaths)
        if (row.category == (category & 0xFF)) return row.path;
    return vqr::platform::format("category-%d", category);
}

// Escapes per UTF-8 byte and keeps only the unreserved characters A–Z, a–z, 0–9 and "-._~". For
// example, "A B" becomes "A%20B", and each byte of a multibyte character becomes its own %XX.
std::string escaped(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        out += plain ? std::string(1, static_cast<char>(c)) : vqr::platform::format("%%%02X", c);
    }
    return out;
}

}  // namespace

extern "C" {

// Returns the URL's length in UTF-16 units, or 0 with *url null. The model is escaped, but the
// additional text goes after "?" as given. The caller releases the string with GK_freeW, which
// matches this malloc.
int GK_GetURLW(int category, const char16_t* model, const char16_t* additional, char16_t** url) {
    if (url == nullptr) return 0;
    *url = nullptr;
    if (model == nullptr || *model == u'\0') return 0;
    std::string text =
        "https://shop.example/" + category_path(category) + "/" + escaped(vqr::platform::utf16_to_utf8(model));
    if (additional != nullptr && *additional != u'\0') text += "?" + vqr::platform::utf16_to_utf8(additional);
    const std::u16string wide = vqr::platform::utf8_to_utf16(text);
    // One more unit than the length, so the terminating zero is copied too.
    auto* copy = static_cast<char16_t*>(std::malloc((wide.size() + 1) * sizeof(char16_t)));
    if (copy == nullptr) return 0;
    std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    *url = copy;
    return static_cast<int>(wide.size());
}

void GK_freeW(char16_t* url) { std::free(url); }

}  // extern "C"
