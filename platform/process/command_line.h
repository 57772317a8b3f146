#pragma once
// Command lines written as one string, split and quoted by the rules of the Windows C runtime,
// so command lines built for the system's programs keep their meaning.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::platform {

// Splits a command line into its arguments. The first (the program) ends at a blank or tab,
// or is everything between a leading pair of double quotes, with no escapes. In the others:
// blanks and tabs separate arguments outside quotes; a double quote opens or closes a quoted
// part; 2n backslashes before a double quote give n backslashes and the quote acts as above;
// 2n+1 backslashes before a double quote give n backslashes and a literal quote; backslashes
// not before a quote are literal; inside quotes, "" gives a literal quote and stays quoted.
// Blanks before the program are skipped.
std::vector<std::string> split_command_line(std::string_view commandLine);

// The inverse: a command line that split_command_line() turns back into `args`. Arguments with
// blanks, tabs, quotes or no characters are quoted. Nullopt when `args` is empty or the program
// name contains a double quote (which the program rule cannot carry).
std::optional<std::string> quote_command_line(const std::vector<std::string>& args);

}  // namespace vqr::platform
