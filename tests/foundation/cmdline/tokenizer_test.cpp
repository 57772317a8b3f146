// The option tokeniser: plain, counted and flag forms, quotes, and where the scan resumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/cmdline/option_tokenizer.h"
#include "platform/core/text.h"

namespace vqr {
namespace {

using platform::utf16_to_utf8;
using platform::utf8_to_utf16;

// Expected options as UTF-8 name and value pairs, in the order the tokeniser yields them.
struct TokeniseCase {
    const char* name;
    std::u16string text;
    std::vector<std::pair<std::string, std::string>> options;  // name, value
};

class TokeniseTest : public testing::TestWithParam<TokeniseCase> {};

TEST_P(TokeniseTest, YieldsTheOptionsInOrder) {
    std::vector<std::pair<std::string, std::string>> got;
    // Converts each option's UTF-16 name and value so they compare with the UTF-8 expectations.
    for (const CommandOption& option : TokeniseOptions(GetParam().text)) {
        got.emplace_back(utf16_to_utf8(option.m_strName), utf16_to_utf8(option.m_strValue));
    }
    EXPECT_EQ(got, GetParam().options);
}

// The digits of a count are joined and other characters skipped: /P1x2 counts 12 and takes
// abcdefghijkl. A count past the end takes the rest, closing quote included. A character beyond
// U+FFFF counts as 2 units, so /P3 covers it plus x. After a flag, the search for a value stops at
// the next option or at a line end.
INSTANTIATE_TEST_SUITE_P(
    Forms, TokeniseTest,
    testing::Values(
        TokeniseCase{"counted_value_holds_quotes_and_slashes", u"/P12 \"AB/\"CD\"EFGHI\"",
                     {{"P", "AB/\"CD\"EFGHI"}}},
        TokeniseCase{"counted_value_is_not_scanned_for_options", u"/P5 \"/R /I\" /M \"x\"", {{"P", "/R /I"}, {"M", "x"}}},
        TokeniseCase{"plain_value_with_blank_then_flag", u"/P \"My Printer\" /R", {{"P", "My Printer"}, {"R", ""}}},
        TokeniseCase{"slash_inside_quotes_is_no_option", u"/P \"a /R b\"", {{"P", "a /R b"}}},
        TokeniseCase{"option_file_lines", u"/P \"p\"\n/O \"USB001\"\n/M \"m\"\n/R\n",
                     {{"P", "p"}, {"O", "USB001"}, {"M", "m"}, {"R", ""}}},
        TokeniseCase{"value_search_stops_at_next_option", u"/R /P \"x\"", {{"R", ""}, {"P", "x"}}},
        TokeniseCase{"value_search_stops_at_line_end", u"/R\n\"x\"", {{"R", ""}}},
        TokeniseCase{"name_ends_at_quote", u"/FU\"f.tmp\"", {{"FU", "f.tmp"}}},
        TokeniseCase{"count_skips_other_characters", u"/P1x2 \"abcdefghijklm\"", {{"P", "abcdefghijkl"}}},
        TokeniseCase{"count_zero_gives_empty_value", u"/P0 \"\" /R", {{"P", ""}, {"R", ""}}},
        TokeniseCase{"count_beyond_end_takes_the_rest", u"/P99 \"abc", {{"P", "abc"}}},
        TokeniseCase{"huge_count_takes_the_rest", u"/P99999999999999999999999 \"abc\"", {{"P", "abc\""}}},
        TokeniseCase{"count_without_value", u"/P3/R", {{"P", ""}, {"R", ""}}},
        TokeniseCase{"counted_value_counts_utf16_units", u"/P3 \"\U0001F5A8x\" /R", {{"P", "\U0001F5A8x"}, {"R", ""}}},
        TokeniseCase{"unclosed_plain_value_runs_to_the_end", u"/P \"abc /R", {{"P", "abc /R"}}},
        TokeniseCase{"text_ends_at_nul", std::u16string(u"/P \"a\"\0/R", 9), {{"P", "a"}}},
        TokeniseCase{"empty_name", u"/ \"v\"", {{"", "v"}}},
        TokeniseCase{"no_options", u"plain words \"quoted\"", {}}),
    [](const testing::TestParamInfo<TokeniseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vqr
