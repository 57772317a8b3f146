/*
 * Tests split_command_line against the Windows runtime rules: backslashes are special only before
 * a quote, a doubled quote inside quotes is a literal quote, and the program name takes no
 * escapes. It also tests that whatever quote_command_line writes splits back into exactly the
 * arguments it was given, for fixed lists and for random ones. quote_command_line refuses an empty
 * list and a program name it cannot write.
 */
#include "platform/process/command_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vqr::platform {
namespace {

using Args = std::vector<std::string>;

// One line to split and the exact argument list expected from it.
struct SplitCase {
    const char* line;
    Args args;
};

TEST(CommandLine, SplitsArgumentsLikeTheWindowsRuntime) {
    // Worked cases. In "a\\\"b" the three backslashes before the quote give one backslash plus an
    // escaped quote. In "a\\\\"b c"" the four backslashes give two, and the quote opens quoting.
    // In "a"b"" c d", the doubled quote inside quotes gives a literal quote and quoting stays open
    // to the end of the line.
    const SplitCase cases[] = {
        {R"(p "a b c" d e)", {"p", "a b c", "d", "e"}},
        {R"(p "ab\"c" "\\" d)", {"p", "ab\"c", "\\", "d"}},
        {R"(p a\\\b d"e f"g h)", {"p", R"(a\\\b)", "de fg", "h"}},
        {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
        {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
        {R"(p a"b"" c d)", {"p", "ab\" c d"}},
        {R"(p "a""b")", {"p", "a\"b"}},
        {R"(p """)", {"p", "\""}},
        {R"(p "" "")", {"p", "", ""}},
        {R"(p \")", {"p", "\""}},
        {R"(p \\\\)", {"p", R"(\\\\)"}},
        {R"(p C:\dir\ "C:\dir\\")", {"p", R"(C:\dir\)", R"(C:\dir\)"}},
        {"p  a\t\t b \t", {"p", "a", "b"}},
        {R"(p "unterminated b)", {"p", "unterminated b"}},
        {R"(p a"b c"d)", {"p", "ab cd"}},
        {R"(p $HOME;rm -rf *|x `y`)", {"p", "$HOME;rm", "-rf", "*|x", "`y`"}},
        // The program name takes no escapes: quotes only group, backslashes stay.
        {R"("C:\Program Files\x.exe" /P "name")", {R"(C:\Program Files\x.exe)", "/P", "name"}},
        {R"(C:\a\"b c" d)", {R"(C:\a\b c)", "d"}},
        {R"("/opt/my prog"x y)", {"/opt/my progx", "y"}},
        {R"("" a)", {"", "a"}},
        {"   prog   a", {"prog", "a"}},
        {"", {}},
        {" \t ", {}},
    };
    // The line is printed with any failure, since many cases differ only in backslashes.
    for (const auto& c : cases) EXPECT_EQ(split_command_line(c.line), c.args) << c.line;
}

TEST(CommandLine, QuotingRoundTrips) {
    const Args cases[] = {
        {"prog"},
        {"/opt/my prog", "a b", "", "x"},
        {"", "plain"},
        {"p", "ab\"c", "\\", "a\\\\\\b", "a\\\"b", "trail\\", "trail\\\\", "\"", "\"\"", "\t", " lead"},
        {"p", "C:\\Program Files\\dir\\", "$HOME;rm -rf *|x"},
        {"C:\\dir\\prog.exe", "/FU", "C:\\Temp\\K_S1A2B.TMP"},
    };
    for (const auto& args : cases) {
        const auto line = quote_command_line(args);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(split_command_line(*line), args) << *line;
    }
    // Only arguments that need quoting get quotes. Plain ones are written as they are.
    EXPECT_EQ(quote_command_line({"p", "plain", "two words"}), "p plain \"two words\"");
    EXPECT_FALSE(quote_command_line({}).has_value());
    // The program name takes no escapes, so a quote inside it cannot be written.
    // quote_command_line refuses it and does not produce a line that splits differently.
    EXPECT_FALSE(quote_command_line({"bad\"program"}).has_value());
}

TEST(CommandLine, RandomArgumentsRoundTrip) {
    std::mt19937 rng(20240601);
    // Backslash and quote each appear twice in the alphabet, so random arguments often hold runs
    // of them next to blanks. Those are the cases where the escaping rules matter.
    const std::string alphabet = "ab \t\\\"\\\"x";
    for (int round = 0; round < 5000; ++round) {
        Args args{"prog"};
        // Between 0 and 4 arguments after the program name, each 0 to 7 characters long, so empty
        // arguments are included.
        const int count = static_cast<int>(rng() % 5);
        for (int n = 0; n < count; ++n) {
            std::string arg;
            const int length = static_cast<int>(rng() % 8);
            for (int i = 0; i < length; ++i) arg += alphabet[rng() % alphabet.size()];
            args.push_back(arg);
        }
        const auto line = quote_command_line(args);
        ASSERT_TRUE(line.has_value());
        // ASSERT stops at the first line that fails to round-trip, printing that line, so one bad
        // case does not flood the output.
        ASSERT_EQ(split_command_line(*line), args) << *line;
    }
}

}  // namespace
}  // namespace vqr::platform
