/*
 * Turns resource source into a token list in one forward pass. The Lexer keeps the text, the file
 * name for messages, a byte position and a 1-based line count. run() skips blanks and comments,
 * chooses a token kind from the next character, and lets word, number_value or string_literal move
 * pos_ past what they read. Any error throws through fail_at, so no partial list is returned;
 * describe renders a token for the parser's messages.
 */
#include "tools/vqrrc/lexer.h"

#include <cctype>

#include "platform/core/format.h"
#include "tools/vqrrc/compile_error.h"

namespace vqr::tools::vqrrc {

using namespace vqr::platform;

namespace {

// The unsigned char cast keeps bytes above 0x7F from reaching <cctype> as negative values.
bool is_word_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Returns -1 for anything else. number_value also rejects digits too large for the base, so 'a'
// (10) fails in decimal.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Lexer {
public:
    // file_ is a reference, so the caller's string must outlive the Lexer. tokenize creates and
    // runs it in one expression.
    Lexer(std::string_view src, const std::string& file) : src_(src), file_(file) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        // '#' starts a directive only as a line's first token. In "A #x" the '#' is not first, so
        // it falls to the unexpected-character error.
        bool line_start = true;
        for (;;) {
            const int line_before = line_;
            skip_blanks_and_comments();
            if (line_ != line_before) line_start = true;
            Token t;
            // The line is taken after skipping, so a token carries the line it starts on.
            t.line = line_;
            // A default Token has Kind::End, so this pushes the single End token that closes the
            // list.
            if (pos_ >= src_.size()) {
                tokens.push_back(t);
                return tokens;
            }
            const char c = src_[pos_];
            // The directive name must follow '#' directly: "# define" gives an empty word and
            // fails.
            if (c == '#' && line_start) {
                ++pos_;
                t.kind = Token::Kind::Directive;
                t.text = word();
                if (t.text.empty()) fail_at(file_, line_, "expected a directive name after '#'");
            } else if (is_word_start(c)) {
                t.kind = Token::Kind::Word;
                t.text = word();
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = Token::Kind::Number;
                // "0x1F" also reads as one word, because 'x' and 'F' are word characters.
                t.text = word();  // to the end of the word, so "12ab" is one bad number
                t.value = number_value(t.text);
            } else if (c == '"') {
                t.kind = Token::Kind::String;
                t.text = string_literal();
            } else {
                // The single character is consumed before the switch, so every case below has
                // already passed it.
                ++pos_;
                switch (c) {
                    case ',':
                        t.kind = Token::Kind::Comma;
                        break;
                    case '|':
                        t.kind = Token::Kind::Pipe;
                        break;
                    case '-':
                        t.kind = Token::Kind::Minus;
                        break;
                    case '{':
                        // Braces become the words BEGIN and END, so the parser handles both
                        // spellings through the same word tests.
                        t = {Token::Kind::Word, "BEGIN", 0, line_};
                        break;
                    case '}':
                        t = {Token::Kind::Word, "END", 0, line_};
                        break;
                    default:
                        // Printable ASCII is quoted in the message; any other byte is shown in hex
                        // so the message stays readable.
                        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
                            fail_at(file_, line_, "unexpected character '%c'", c);
                        fail_at(file_, line_, "unexpected byte 0x%02X", static_cast<unsigned char>(c));
                }
            }
            line_start = false;
            tokens.push_back(std::move(t));
        }
    }

private:
    void skip_blanks_and_comments() {
        while (pos_ < src_.size()) {
            const char c = src_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (src_.substr(pos_, 2) == "//") {
                while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
            } else if (src_.substr(pos_, 2) == "/*") {
                const int start = line_;
                pos_ += 2;
                for (;;) {
                    // An unterminated comment is reported at the line where it opened, not at the
                    // end of the file.
                    if (pos_ >= src_.size()) fail_at(file_, start, "unterminated comment");
                    if (src_.substr(pos_, 2) == "*/") break;
                    if (src_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                pos_ += 2;
            } else {
                return;
            }
        }
    }

    // Returns "" when pos_ is not on a word character, which only the directive branch can meet.
    std::string word() {
        const std::size_t start = pos_;
        while (pos_ < src_.size() && is_word_char(src_[pos_])) ++pos_;
        return std::string(src_.substr(start, pos_ - start));
    }

    // Decimal or 0x hexadecimal, optionally suffixed with L as rc allows; at most 32 bits.
    std::uint32_t number_value(std::string_view text) {
        std::string_view digits = text;
        // A suffix is stripped only when a digit remains, so "0L" reads as 0. "0x" has no digits
        // after the prefix, stays base 10 and fails on 'x'.
        if (digits.size() > 1 && (digits.back() == 'L' || digits.back() == 'l')) digits.remove_suffix(1);
        int base = 10;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        }
        std::uint64_t v = 0;
        for (char d : digits) {
            const int n = hex_digit(d);
            if (n < 0 || n >= base) fail_at(file_, line_, "bad number '%s'", std::string(text).c_str());
            // v is 64-bit and is checked after every digit, so it never exceeds 0xFFFFFFFF*16+15.
            // "4294967296" fails at its last digit.
            v = v * base + static_cast<unsigned>(n);
            if (v > 0xFFFFFFFFu) fail_at(file_, line_, "number '%s' does not fit 32 bits", std::string(text).c_str());
        }
        return static_cast<std::uint32_t>(v);
    }

    // C escapes plus rc's doubled quote for a quote inside the literal. \x takes up to two
    // hex digits and, like octal escapes, gives one byte.
    std::string string_literal() {
        std::string out;
        // Skips the opening quote.
        ++pos_;
        for (;;) {
            // A string cannot cross a line: reaching a newline or the end of the text fails.
            if (pos_ >= src_.size() || src_[pos_] == '\n') fail_at(file_, line_, "unterminated string");
            const char c = src_[pos_++];
            if (c == '"') {
                // A doubled quote stands for one quote, so "a""b" decodes to a"b.
                if (pos_ < src_.size() && src_[pos_] == '"') {
                    out += '"';
                    ++pos_;
                    continue;
                }
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= src_.size()) fail_at(file_, line_, "unterminated string");
            const char e = src_[pos_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '"':
                    out += '"';
                    break;
                case '\'':
                    out += '\'';
                    break;
                case '?':
                    out += '?';
                    break;
                case 'x': {
                    int v = 0, n = 0;
                    // Takes at most two hex digits, so "\x414" gives 'A' and then '4'.
                    for (; n < 2 && pos_ < src_.size() && hex_digit(src_[pos_]) >= 0; ++n)
                        v = v * 16 + hex_digit(src_[pos_++]);
                    if (n == 0) fail_at(file_, line_, "\\x needs hexadecimal digits");
                    out += static_cast<char>(v);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        // Up to three octal digits. "\101" gives 'A', and "\777" is 511, which
                        // exceeds one byte and fails.
                        for (int n = 1; n < 3 && pos_ < src_.size() && src_[pos_] >= '0' && src_[pos_] <= '7'; ++n)
                            v = v * 8 + (src_[pos_++] - '0');
                        if (v > 0xFF) fail_at(file_, line_, "octal escape out of range");
                        out += static_cast<char>(v);
                    } else if (static_cast<unsigned char>(e) >= 0x20 && static_cast<unsigned char>(e) < 0x7F) {
                        fail_at(file_, line_, "unknown escape '\\%c'", e);
                    } else {
                        fail_at(file_, line_, "unknown escape");
                    }
            }
        }
    }

    std::string_view src_;
    const std::string& file_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source, const std::string& file) { return Lexer(source, file).run(); }

// Words and directives are quoted, numbers show their value and strings show no content.
std::string describe(const Token& t) {
    switch (t.kind) {
        case Token::Kind::Word:
            return "'" + t.text + "'";
        case Token::Kind::Number:
            return format("number %u", t.value);
        case Token::Kind::String:
            return "a string";
        case Token::Kind::Directive:
            return "'#" + t.text + "'";
        case Token::Kind::Comma:
            return "','";
        case Token::Kind::Pipe:
            return "'|'";
        case Token::Kind::Minus:
            return "'-'";
        case Token::Kind::End:
            return "end of file";
    }
    // Reached only for a kind value outside the enum.
    return "a token";
}

}  // namespace vqr::tools::vqrrc
