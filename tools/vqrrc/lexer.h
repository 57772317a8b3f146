#pragma once
// Splits resource source text into tokens. Comments vanish, string literals arrive decoded,
// "{" and "}" arrive as the words BEGIN and END, "#word" at the start of a line as a directive.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::tools::vqrrc {

struct Token {
    enum class Kind { Word, Number, String, Directive, Comma, Pipe, Minus, End };
    Kind kind = Kind::End;
    std::string text;         // the word, the directive name or the decoded string bytes
    std::uint32_t value = 0;  // numbers
    int line = 0;
};

// Tokens of `source`, ending with one Kind::End token. Throws CompileError naming `file`.
std::vector<Token> tokenize(std::string_view source, const std::string& file);

// How a token reads in an error message.
std::string describe(const Token& token);

}  // namespace vqr::tools::vqrrc
