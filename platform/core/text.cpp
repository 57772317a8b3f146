/*
 * Converts between UTF-8, UTF-16 and little-endian UTF-16 bytes, and compares text without case.
 * Every conversion decodes one code point and re-encodes it, so malformed input becomes U+FFFD
 * instead of stopping the conversion. The case-insensitive functions fold each code point through
 * fold_case, which maps ASCII by arithmetic and all other code points by a table lookup.
 */
#include "platform/core/text.h"

#include <algorithm>

#include "platform/core/casefold_table.h"

namespace vqr::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing `i`; malformed input yields U+FFFD and
// consumes one byte, so decoding always makes progress.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte picks the count of continuation bytes and the smallest code point that count
    // may encode; e.g. 0xC3 gives extra = 1, cp = 0x03, min = 0x80.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + extra >= s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogate halves are refused; e.g. C0 80 decodes to
    // 0, which is below min 0x80, so it yields U+FFFD and consumes one byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

char32_t decode_utf16(std::u16string_view s, std::size_t& i) {
    const char16_t u = s[i++];
    // A unit outside the surrogate range is the code point itself. A high surrogate followed by a
    // low one combines, e.g. D83D DE00 gives 0x1F600. A lone or reversed surrogate consumes one
    // unit and yields U+FFFD.
    if (u < 0xD800 || u > 0xDFFF) return u;
    if (u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
        const char16_t lo = s[i++];
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00);
    }
    return kReplacement;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points from 0x10000 become a surrogate pair: subtracting 0x10000 leaves 20 bits, split ten
// and ten over the high and low unit.
void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

template <typename View, typename Decode>
int compare_folded(View a, View b, Decode decode) {
    // Order follows folded code point values, not bytes. When one side runs out first with all
    // else equal, the shorter side sorts first.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = fold_case(decode(a, i));
        const char32_t cb = fold_case(decode(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) append_utf16(out, decode_utf8(text, i));
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) append_utf8(out, decode_utf16(text, i));
    return out;
}

std::string utf16le_bytes(std::u16string_view units) {
    std::string out;
    out.reserve(units.size() * 2);
    for (const char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::u16string utf16_from_le_bytes(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // A trailing odd byte is ignored, since `i + 1 < size` stops before it; 5 bytes give 2 units.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return out;
}

std::size_t utf16_length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) n += decode_utf8(text, i) >= 0x10000 ? 2 : 1;
    return n;
}

bool fits_utf16_buffer(std::string_view text, std::size_t units) {
    // The extra unit is room for a terminating zero; e.g. "abc" fits a buffer of 4 units but not
    // one of 3.
    return utf16_length(text) + 1 <= units;
}

char32_t fold_case(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    const auto* begin = detail::kFoldTable;
    const auto* end = detail::kFoldTable + detail::kFoldTableSize;
    // The table must stay sorted by `from` for lower_bound to work; a code point with no entry
    // folds to itself.
    const auto* it = std::lower_bound(begin, end, c, [](const detail::FoldPair& p, char32_t v) { return p.from < v; });
    return (it != end && it->from == c) ? it->to : c;
}

int compare_nocase(std::string_view a, std::string_view b) { return compare_folded(a, b, decode_utf8); }
int compare_nocase(std::u16string_view a, std::u16string_view b) { return compare_folded(a, b, decode_utf16); }
bool equals_nocase(std::string_view a, std::string_view b) { return compare_nocase(a, b) == 0; }
bool equals_nocase(std::u16string_view a, std::u16string_view b) { return compare_nocase(a, b) == 0; }

std::string fold_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) append_utf8(out, fold_case(decode_utf8(text, i)));
    return out;
}

std::size_t find_nocase(std::string_view haystack, std::string_view needle, std::size_t from) {
    // A start past the end finds nothing; an empty needle matches at `from` itself, even when that
    // is the end.
    if (from > haystack.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    // Walk code point starts so a match never begins inside a multi-byte sequence.
    for (std::size_t start = from; start < haystack.size();) {
        std::size_t i = start, j = 0;
        bool match = true;
        while (j < needle.size()) {
            // Each side advances by its own decoded length, so the two are compared code point by
            // code point, not byte by byte. Running off the end of the haystack means no match at
            // this start.
            if (i >= haystack.size() || fold_case(decode_utf8(haystack, i)) != fold_case(decode_utf8(needle, j))) {
                match = false;
                break;
            }
        }
        if (match) return start;
        // Moves start to the next code point; a malformed byte moves it by one.
        decode_utf8(haystack, start);
    }
    return std::string_view::npos;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n";
    const auto first = text.find_first_not_of(kBlank);
    // An empty or all-blank text yields an empty view. Otherwise the result points into `text`, so
    // it must not outlive it.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

}  // namespace vqr::platform
