#include "platform/core/text.h"

#include <gtest/gtest.h>

namespace vqr::platform {
namespace {

TEST(Utf, RoundTripsEveryPlane) {
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8";  // A, e-acute, euro, printer emoji
    const std::u16string wide = utf8_to_utf16(text);
    EXPECT_EQ(wide, (std::u16string{u'A', u'\u00E9', u'\u20AC', 0xD83D, 0xDDA8}));
    EXPECT_EQ(utf16_to_utf8(wide), text);
    EXPECT_EQ(utf16_length(text), 5u);
}

TEST(Utf, InvalidInputBecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"\xFF", u"\uFFFD"},                       // never a lead byte
        {"a\xC3", u"a\uFFFD"},                     // truncated sequence at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
        {"\xE2\x82x", u"\uFFFD\uFFFDx"},           // bad continuation byte
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_utf16(c.bytes), c.expected) << c.bytes;
    // A lone surrogate on the UTF-16 side.
    EXPECT_EQ(utf16_to_utf8(std::u16string{u'x', 0xD800, u'y'}), "x\xEF\xBF\xBDy");
    EXPECT_EQ(utf16_to_utf8(std::u16string{0xDC00}), "\xEF\xBF\xBD");
}

// Units go out low byte first, including surrogates and units with a zero byte; an odd last
// byte is not half a unit.
TEST(Utf, Utf16LittleEndianBytes) {
    const std::u16string units{u'A', 0x0100, 0xD83D, 0xDDA8, 0};
    const std::string bytes("A\0\0\x01\x3D\xD8\xA8\xDD\0\0", 10);
    EXPECT_EQ(utf16le_bytes(units), bytes);
    EXPECT_EQ(utf16_from_le_bytes(bytes), units);
    EXPECT_EQ(utf16_from_le_bytes(bytes + "X"), units);
    EXPECT_EQ(utf16le_bytes(u""), "");
    EXPECT_EQ(utf16_from_le_bytes("X"), u"");
}

TEST(CaseInsensitive, FoldsBeyondAscii) {
    EXPECT_TRUE(equals_nocase("Software\\KALMO\\VQR3", "Software\\Kalmo\\VQR3"));
    EXPECT_TRUE(equals_nocase("\xC3\x89TAT", "\xC3\xA9tat"));                  // Etat with accents
    EXPECT_TRUE(equals_nocase("\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"));  // Cyrillic
    EXPECT_TRUE(equals_nocase("\xCE\xA3", "\xCF\x82"));                        // capital sigma, final sigma
    EXPECT_FALSE(equals_nocase("abc", "abd"));
    EXPECT_FALSE(equals_nocase("abc", "ab"));
    EXPECT_LT(compare_nocase("ab", "abc"), 0);
    EXPECT_GT(compare_nocase("B", "a"), 0);
    EXPECT_TRUE(equals_nocase(std::u16string_view(u"\u00C4RGER"), std::u16string_view(u"\u00E4rger")));
    EXPECT_EQ(fold_string("MiXeD \xC3\x84"), "mixed \xC3\xA4");
}

TEST(CaseInsensitive, FindReturnsByteOffsets) {
    EXPECT_EQ(find_nocase("C:\\Path\\DriverDir+x", "DRIVERDIR"), 8u);
    EXPECT_EQ(find_nocase("\xC3\xA9t\xC3\xA9 ETE", "\xC3\x89T\xC3\x89"), 0u);
    EXPECT_EQ(find_nocase("xx\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"), 2u);
    EXPECT_EQ(find_nocase("abc", "d"), std::string_view::npos);
    EXPECT_EQ(find_nocase("abc", ""), 0u);
    EXPECT_EQ(find_nocase("abcabc", "ABC", 1), 3u);
    EXPECT_EQ(find_nocase("ab", "abc"), std::string_view::npos);
}

TEST(BufferFit, CountsUtf16UnitsAndTheTerminator) {
    EXPECT_TRUE(fits_utf16_buffer(std::string(259, 'a'), 260));
    EXPECT_FALSE(fits_utf16_buffer(std::string(260, 'a'), 260));
    // 129 emoji are 258 units: fits; 130 are 260 units: does not.
    std::string emoji;
    for (int i = 0; i < 129; ++i) emoji += "\xF0\x9F\x96\xA8";
    EXPECT_TRUE(fits_utf16_buffer(emoji, 260));
    emoji += "\xF0\x9F\x96\xA8";
    EXPECT_FALSE(fits_utf16_buffer(emoji, 260));
}

TEST(Trim, RemovesBlanksAndLineEnds) {
    EXPECT_EQ(trim("  a b \r\n"), "a b");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(ascii_upper("ab\xC3\xA9z"), "AB\xC3\xA9Z");
}

}  // namespace
}  // namespace vqr::platform
