#pragma once
// The parser behind compile_rc. One object compiles one source and the files it includes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resource/blob.h"
#include "tools/vqrrc/compile.h"
#include "tools/vqrrc/lexer.h"

namespace vqr::tools::vqrrc {

using namespace vqr::platform;

class Parser {
public:
    Parser();
    void define_assignment(const std::string& assignment);
    // A folder searched for files not found next to the source that names them.
    void add_file_dir(const std::filesystem::path& dir) { file_dirs_.push_back(dir); }
    // Parses one source text; files it names are relative to `dir`.
    void parse_source(std::string_view source, const std::string& shown_name, const std::filesystem::path& dir,
                      int depth);
    CompileOutput finish();

    struct ControlKind;  // one dialog control statement form (parse_dialog.cpp)

private:
    std::vector<std::filesystem::path> file_dirs_;
    struct Define {
        bool is_string = false;
        std::int64_t number = 0;
        std::string text;
        std::string where;
    };
    struct Stream {
        std::string file;
        std::filesystem::path dir;
        std::vector<Token> tokens;
        std::size_t pos = 0;
    };
    // Token access within the current stream.
    const Token& peek() const;
    Token next();
    bool peek_word(std::string_view keyword) const;  // keywords ignore case, as in rc
    bool accept(Token::Kind kind);
    bool accept_word(std::string_view keyword);
    void expect_comma();
    void expect_word(std::string_view keyword);
    [[noreturn]] void fail(const Token& at, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    std::string where(const Token& at) const;

    // Values.
    std::int64_t integer(const char* what, std::int64_t lo, std::int64_t hi);
    int coordinate();
    std::string text(const char* what);
    std::string picture_text();
    std::uint32_t style(std::uint32_t start);
    Define define_value();
    void set_define(const Token& at, const std::string& name, Define value);

    // Statements.
    void statement(int depth);
    void directive(int depth);
    void string_table();
    void dialog(std::uint32_t id, const Token& at);
    void control(res::DialogTemplate& dialog, const ControlKind& kind);
    std::vector<res::MenuItem> menu_items(int depth);
    std::uint32_t menu_options();
    void rcdata(std::uint32_t id, const Token& at);
    void version(std::uint32_t id, const Token& at);
    void file_resource(res::ResourceType type, std::uint32_t id, const Token& at);
    std::string read_input(const Token& at, const std::string& name, std::filesystem::path* resolved);
    void add(res::ResourceType type, std::uint32_t id, std::string data, const Token& at);

    std::map<std::string, Define> defines_;
    std::map<std::pair<res::ResourceType, std::uint32_t>, std::string> first_seen_;
    std::vector<res::BlobEntry> entries_;
    std::vector<std::filesystem::path> inputs_;
    Stream* stream_ = nullptr;
    bool have_version_ = false;
};

}  // namespace vqr::tools::vqrrc
