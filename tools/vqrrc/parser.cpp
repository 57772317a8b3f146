/*
 * Compiles a resource script into an encoded resource blob plus the list of every input file read.
 * compile_rc_text builds one Parser, gives it the search folders and the command-line defines,
 * then calls parse_source, which tokenizes the text into a Stream and runs statement until the End
 * token. An #include re-enters parse_source with stream_ swapped out and restored afterwards, so
 * fail and where always name the file being read. Statements read values through integer, text and
 * style, which resolve names via defines_, and pass each encoded resource to add, which rejects a
 * repeated type and id pair. finish hands over the entries and the input list once all sources are
 * parsed.
 */
#include "tools/vqrrc/parser.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <utility>

#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "tools/vqrrc/compile_error.h"
#include "tools/vqrrc/style_words.h"

namespace vqr::tools::vqrrc {

using namespace vqr::platform;

namespace fs = std::filesystem;
using res::ResourceType;

namespace {

// The top source parses at depth 0 and each #include adds one, so a file at depth 8 can no longer
// include.
constexpr int kMaxIncludeDepth = 8;
// 64u << 20 is 64 MiB; read_input checks the size before reading the bytes.
constexpr std::uintmax_t kMaxInputSize = 64u << 20;

// Dialog result ids every source may use without defining them, as rc gets them from its headers.
struct Predefined {
    const char* name;
    int value;
};
// The constructor loads these into defines_, so a source may repeat one with the same value but
// fails on a different value.
constexpr Predefined kPredefined[] = {
    {"IDC_STATIC", -1}, {"IDOK", 1},  {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4},
    {"IDIGNORE", 5},    {"IDYES", 6}, {"IDNO", 7},     {"IDCLOSE", 8}, {"IDHELP", 9},
};

// Resource type keywords, and how messages name each type.
struct TypeName {
    ResourceType type;
    const char* keyword;
};
// type_name serves only messages, which is why the string type reads in lower case, as in
// "duplicate string id 5".
constexpr TypeName kTypeNames[] = {
    {ResourceType::Bitmap, "BITMAP"},       {ResourceType::Icon, "ICON"},     {ResourceType::Menu, "MENU"},
    {ResourceType::Dialog, "DIALOG"},       {ResourceType::String, "string"}, {ResourceType::RcData, "RCDATA"},
    {ResourceType::Version, "VERSIONINFO"}, {ResourceType::Wave, "WAVE"},
};

// A type missing from the table is named "resource".
const char* type_name(ResourceType type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return t.keyword;
    return "resource";
}

// A string counts as UTF-8 when converting it to UTF-16 and back gives the same bytes.
bool is_utf8(const std::string& s) { return utf16_to_utf8(utf8_to_utf16(s)) == s; }

// What a picture or sound file must start with, so a wrong file is caught at build time.
bool has_expected_format(ResourceType type, std::string_view bytes) {
    switch (type) {
        case ResourceType::Bitmap:
        case ResourceType::Icon:
            // substr on a shorter input yields a shorter view, so a file under 8 bytes fails the
            // comparison.
            return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
        case ResourceType::Wave:
            // Bytes 4 to 7, the RIFF chunk size, are not examined.
            return bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE";
        default:
            return true;
    }
}

// Only reached for types whose check can fail: Wave, or Bitmap and Icon, which expect PNG.
const char* expected_format(ResourceType type) { return type == ResourceType::Wave ? "a WAV sound" : "a PNG picture"; }

}  // namespace

Parser::Parser() {
    // "<built-in>" is the place a redefinition error points to for these names.
    for (const Predefined& p : kPredefined) defines_[p.name] = Define{false, p.value, {}, "<built-in>"};
}

// ---- tokens ----

const Token& Parser::peek() const { return stream_->tokens[stream_->pos]; }

Token Parser::next() {
    const Token& t = peek();
    // Stays on the End token, so a block loop that reaches end of input gets End again and reports
    // it instead of reading past the tokens.
    if (t.kind != Token::Kind::End) ++stream_->pos;
    return t;
}

bool Parser::peek_word(std::string_view keyword) const {
    // Only the token is upper-cased, so callers must pass the keyword in upper case.
    return peek().kind == Token::Kind::Word && ascii_upper(peek().text) == keyword;
}

bool Parser::accept(Token::Kind kind) {
    if (peek().kind != kind) return false;
    next();
    return true;
}

bool Parser::accept_word(std::string_view keyword) {
    if (!peek_word(keyword)) return false;
    next();
    return true;
}

void Parser::expect_comma() {
    if (!accept(Token::Kind::Comma)) fail(peek(), "expected ',', found %s", describe(peek()).c_str());
}

void Parser::expect_word(std::string_view keyword) {
    if (!accept_word(keyword))
        fail(peek(), "expected %.*s, found %s", static_cast<int>(keyword.size()), keyword.data(),
             describe(peek()).c_str());
}

void Parser::fail(const Token& at, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string message = vformat(fmt, args);
    va_end(args);
    // The finished message is passed as an argument to "%s", so a '%' inside it is not read as a
    // format.
    fail_at(stream_->file, at.line, "%s", message.c_str());
}

std::string Parser::where(const Token& at) const { return format("%s:%d", stream_->file.c_str(), at.line); }

// ---- values ----

std::int64_t Parser::integer(const char* what, std::int64_t lo, std::int64_t hi) {
    // Taken before the optional minus, so a range error points at the start of the value.
    const Token at = peek();
    const bool negative = accept(Token::Kind::Minus);
    const Token t = next();
    std::int64_t v = 0;
    if (t.kind == Token::Kind::Number) {
        v = t.value;
    } else if (t.kind == Token::Kind::Word && !negative) {
        const auto it = defines_.find(t.text);
        if (it == defines_.end()) fail(t, "unknown name '%s' (expected %s)", t.text.c_str(), what);
        if (it->second.is_string) fail(t, "'%s' is a string, expected %s", t.text.c_str(), what);
        v = it->second.number;
    } else {
        fail(t, "expected %s, found %s", what, describe(t).c_str());
    }
    // Negation comes before the range test, so "-1" for a menu item id (0 to 65535) fails as "menu
    // item id -1 is out of range (0 to 65535)".
    if (negative) v = -v;
    if (v < lo || v > hi)
        fail(at, "%s %lld is out of range (%lld to %lld)", what, static_cast<long long>(v), static_cast<long long>(lo),
             static_cast<long long>(hi));
    return v;
}

// The signed 16-bit range, -32768 to 32767.
int Parser::coordinate() { return static_cast<int>(integer("coordinate", -32768, 32767)); }

std::string Parser::text(const char* what) {
    const Token t = next();
    std::string s;
    if (t.kind == Token::Kind::String) {
        s = t.text;
    } else if (const auto it = defines_.find(t.text);
               t.kind == Token::Kind::Word && it != defines_.end() && it->second.is_string) {
        s = it->second.text;
    } else {
        fail(t, "expected %s (a string), found %s", what, describe(t).c_str());
    }
    // Applies both to literal strings and to strings taken from defines.
    if (!is_utf8(s)) fail(t, "%s is not valid UTF-8", what);
    return s;
}

// A picture's name: a string as written, or a resource id written as "#<id>".
std::string Parser::picture_text() {
    // A quoted name is returned as it is; otherwise an id such as 101 becomes "#101".
    if (peek().kind == Token::Kind::String) return text("control text");
    return format("#%lld", static_cast<long long>(integer("picture id", 0, 65535)));
}

// Style words, numbers and defined names joined by '|'; "NOT word" clears the word's bits, so
// a control can drop a default such as WS_TABSTOP.
std::uint32_t Parser::style(std::uint32_t start) {
    // start holds the defaults, which NOT can clear: with WS_TABSTOP in start, "NOT WS_TABSTOP |
    // WS_BORDER" removes that bit and adds WS_BORDER.
    std::uint32_t value = start;
    do {
        // NOT binds only to the one term that follows it.
        const bool negate = accept_word("NOT");
        const Token t = peek();
        std::uint32_t bits = 0;
        if (t.kind == Token::Kind::Word) {
            // A style word wins over a define of the same name.
            if (const auto word = style_word(t.text)) {
                next();
                bits = *word;
            } else if (defines_.count(t.text)) {
                // integer is used here, not the stored number, so a string define or a value
                // outside 0 to 0xFFFFFFFF fails.
                bits = static_cast<std::uint32_t>(integer("style", 0, 0xFFFFFFFF));
            } else {
                fail(t, "unknown style word '%s'", t.text.c_str());
            }
        } else {
            // Non-word tokens, a leading '-' included, go through integer, whose lower bound of 0
            // refuses negative styles.
            bits = static_cast<std::uint32_t>(integer("style", 0, 0xFFFFFFFF));
        }
        value = negate ? (value & ~bits) : (value | bits);
    } while (accept(Token::Kind::Pipe));
    return value;
}

Parser::Define Parser::define_value() {
    Define d;
    if (peek().kind == Token::Kind::String) {
        d.is_string = true;
        d.text = text("value");
    } else {
        // The range covers both signed and unsigned 32-bit values; each use of the name is checked
        // again against its own narrower range in integer.
        d.number = integer("value", -0x80000000LL, 0xFFFFFFFFLL);
    }
    return d;
}

void Parser::set_define(const Token& at, const std::string& name, Define value) {
    // where is not compared below, so the same value defined in two places counts as identical.
    value.where = where(at);
    const auto [it, inserted] = defines_.emplace(name, value);
    const Define& old = it->second;
    if (!inserted && (old.is_string != value.is_string || old.number != value.number || old.text != value.text))
        fail(at, "'%s' redefined (first defined at %s)", name.c_str(), old.where.c_str());
}

void Parser::define_assignment(const std::string& assignment) {
    const std::size_t eq = assignment.find('=');
    const std::string name = assignment.substr(0, eq);
    // The name must look like a C identifier: not empty, no leading digit, only letters, digits
    // and '_'.
    const bool good_name = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                           std::all_of(name.begin(), name.end(),
                                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    // Without '=', substr took the whole text as the name, so this case has to be refused
    // separately.
    if (eq == std::string::npos || !good_name)
        fail_at("<command line>", 1, "bad definition '%s' (expected NAME=VALUE)", assignment.c_str());
    // The value is tokenized as its own stream so define_value reads it under the same rules as in
    // a source: a quoted value gives a string define, a number a numeric one.
    Stream s{"<command line>", {}, tokenize(assignment.substr(eq + 1), "<command line>")};
    // fail and where read the current file from stream_, so it must point at this stream while the
    // value is parsed.
    stream_ = &s;
    set_define(peek(), name, define_value());
    // Anything after the value, as in "N=1 2", is refused.
    if (peek().kind != Token::Kind::End) fail(peek(), "bad definition '%s' (expected NAME=VALUE)", assignment.c_str());
    stream_ = nullptr;
}

// ---- files ----

std::string Parser::read_input(const Token& at, const std::string& name, fs::path* resolved) {
    fs::path path(name);
    if (path.is_relative()) {
        // A relative name is looked for first next to the naming source, then in each search
        // folder in order; the loop stops at the first folder that has it.
        path = stream_->dir / name;
        for (auto dir = file_dirs_.begin(); !file_exists(path) && dir != file_dirs_.end(); ++dir) {
            if (file_exists(*dir / name)) path = *dir / name;
        }
    }
    std::error_code ec;
    // When no place has the file, the error repeats the name as written.
    if (name.empty() || !file_exists(path)) fail(at, "cannot find file '%s'", name.c_str());
    // A size that cannot be read also reports the file as too large.
    if (fs::file_size(path, ec) > kMaxInputSize || ec) fail(at, "file '%s' is too large", name.c_str());
    auto bytes = read_file(path);
    if (!bytes) fail(at, "cannot read file '%s'", name.c_str());
    // Each file read, includes and resource files alike, is recorded absolute and normalized; a
    // file read twice appears twice.
    inputs_.push_back(fs::absolute(path, ec).lexically_normal());
    // The caller gets the path as found, not made absolute; #include uses it as the shown name and
    // as the base folder for nested includes.
    if (resolved) *resolved = path;
    return std::move(*bytes);
}

void Parser::parse_source(std::string_view source, const std::string& shown_name, const fs::path& dir, int depth) {
    Stream s{shown_name, dir, tokenize(source, shown_name)};
    // The outer stream is saved so that, once an include returns, the including file carries on
    // from its own position.
    Stream* const outer = std::exchange(stream_, &s);
    while (peek().kind != Token::Kind::End) statement(depth);
    stream_ = outer;
}

// Moves the entries and inputs out, so it belongs once at the end of a Parser's work.
CompileOutput Parser::finish() { return {res::build_blob(std::move(entries_)), std::move(inputs_)}; }

// ---- statements ----

void Parser::statement(int depth) {
    if (peek().kind == Token::Kind::Directive) return directive(depth);
    if (accept_word("STRINGTABLE")) return string_table();
    const Token at = peek();
    // Every other statement begins with a resource id, literal or defined, in 0 to 65535, followed
    // by its type word.
    const auto id = static_cast<std::uint32_t>(integer("resource id", 0, 65535));
    const Token kw = next();
    const std::string type = kw.kind == Token::Kind::Word ? ascii_upper(kw.text) : std::string();
    if (type == "DIALOG" || type == "DIALOGEX") return dialog(id, at);
    // menu_items starts at depth 1 because the menu bar block is the first level.
    if (type == "MENU") return add(ResourceType::Menu, id, res::encode_menu({0, menu_items(1)}), at);
    if (type == "BITMAP") return file_resource(ResourceType::Bitmap, id, at);
    if (type == "ICON") return file_resource(ResourceType::Icon, id, at);
    if (type == "WAVE") return file_resource(ResourceType::Wave, id, at);
    if (type == "RCDATA") return rcdata(id, at);
    if (type == "VERSIONINFO") return version(id, at);
    fail(kw, "expected a resource type after resource id %u, found %s", id, describe(kw).c_str());
}

void Parser::directive(int depth) {
    const Token d = next();
    // Tokens carry no line breaks, so a directive's arguments are the tokens on the same source
    // line as its '#'.
    const auto on_line = [&] { return peek().kind != Token::Kind::End && peek().line == d.line; };
    if (d.text == "define") {
        const Token name = next();
        // A name on a later line is refused, so a bare "#define" cannot take the next line's word
        // as its name.
        if (name.kind != Token::Kind::Word || name.line != d.line) fail(d, "#define needs a name");
        if (!on_line()) fail(d, "#define %s needs a value", name.text.c_str());
        set_define(name, name.text, define_value());
    } else if (d.text == "include") {
        const Token file = next();
        if (file.kind != Token::Kind::String || file.line != d.line) fail(d, "#include needs a quoted file name");
        if (depth >= kMaxIncludeDepth) fail(d, "includes nested more than %d deep", kMaxIncludeDepth);
        fs::path path;
        const std::string source = read_input(file, file.text, &path);
        // Messages from the included file show its resolved path, and its own includes resolve
        // from its folder.
        parse_source(source, path.string(), path.parent_path(), depth + 1);
    } else if (d.text == "pragma") {
        // Only "#pragma once", so a header can be shared with C++; including it twice is harmless
        // here because redefining a name with the same value is allowed.
        if (!accept_word("ONCE")) fail(d, "only '#pragma once' is supported");
    } else {
        fail(d, "unknown directive '#%s'", d.text.c_str());
    }
    // Trailing tokens on the directive's line are refused, as in "#define A 1 2".
    if (on_line()) fail(peek(), "unexpected %s after '#%s'", describe(peek()).c_str(), d.text.c_str());
}

void Parser::string_table() {
    expect_word("BEGIN");
    while (!accept_word("END")) {
        const Token at = peek();
        const auto id = static_cast<std::uint32_t>(integer("string id", 0, 65535));
        // The comma between id and string is optional.
        accept(Token::Kind::Comma);
        add(ResourceType::String, id, text("string"), at);
    }
}

void Parser::file_resource(ResourceType type, std::uint32_t id, const Token& at) {
    // Taken before text consumes it, so format errors point at the file name.
    const Token file = peek();
    const std::string name = text("file name");
    std::string bytes = read_input(file, name, nullptr);
    if (!has_expected_format(type, bytes)) fail(file, "file '%s' is not %s", name.c_str(), expected_format(type));
    add(type, id, std::move(bytes), at);
}

// RCDATA from a file, or inline bytes (numbers 0 to 255) and strings (their bytes, no terminator).
void Parser::rcdata(std::uint32_t id, const Token& at) {
    // A string right after RCDATA names a file; otherwise an inline BEGIN ... END block follows.
    if (peek().kind == Token::Kind::String) return file_resource(ResourceType::RcData, id, at);
    expect_word("BEGIN");
    std::string bytes;
    while (!accept_word("END")) {
        if (peek().kind == Token::Kind::String)
            bytes += next().text;
        else
            bytes += static_cast<char>(integer("RCDATA byte", 0, 255));
        // A comma is needed only between items, yet a comma before END is also accepted: "1, 2
        // END" and "1, 2, END" both give 2 bytes.
        if (!peek_word("END")) expect_comma();
    }
    add(ResourceType::RcData, id, std::move(bytes), at);
}

void Parser::version(std::uint32_t id, const Token& at) {
    // have_version_ lasts for the whole Parser, includes too, so a second VERSIONINFO fails
    // whatever its id.
    if (have_version_) fail(at, "a module has only one VERSIONINFO");
    have_version_ = true;
    res::VersionValues values;
    expect_word("BEGIN");
    while (!accept_word("END")) {
        expect_word("VALUE");
        const Token key_at = peek();
        std::string key = text("version key");
        expect_comma();
        std::string value = text("version value");
        if (key.empty()) fail(key_at, "version key is empty");
        // Keys are compared byte for byte, so keys differing only in case are both kept, in source
        // order.
        for (const auto& kv : values)
            if (kv.first == key) fail(key_at, "version key \"%s\" given twice", key.c_str());
        values.emplace_back(std::move(key), std::move(value));
    }
    add(ResourceType::Version, id, res::encode_version(values), at);
}

void Parser::add(ResourceType type, std::uint32_t id, std::string data, const Token& at) {
    // The key is type and id together, so ICON 1 and BITMAP 1 may both exist while a second MENU 1
    // fails and names the first one's place.
    const auto [it, inserted] = first_seen_.emplace(std::pair(type, id), where(at));
    if (!inserted) fail(at, "duplicate %s id %u (first defined at %s)", type_name(type), id, it->second.c_str());
    entries_.push_back({type, id, std::move(data)});
}

CompileOutput compile_rc(const fs::path& source, const std::vector<std::string>& defines, const std::vector<fs::path>& file_dirs) {
    // A missing file yields nullopt and the same message as an unreadable one.
    const auto text = file_exists(source) ? read_file(source) : std::nullopt;
    if (!text) throw CompileError(format("%s: error: cannot read the source file", source.c_str()));
    return compile_rc_text(*text, source, defines, file_dirs);
}

CompileOutput compile_rc_text(std::string_view text, const fs::path& source, const std::vector<std::string>& defines,
                              const std::vector<fs::path>& file_dirs) {
    Parser parser;
    for (const fs::path& dir : file_dirs) parser.add_file_dir(dir);
    // Command-line defines go in before the source, so a source that redefines one with another
    // value fails.
    for (const std::string& d : defines) parser.define_assignment(d);
    parser.parse_source(text, source.string(), source.parent_path(), 0);
    return parser.finish();
}

}  // namespace vqr::tools::vqrrc
