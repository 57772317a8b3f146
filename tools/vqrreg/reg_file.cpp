/*
 * Writes registry trees to the export text format and reads that text back into keys and values.
 * export_tree writes the header, then export_key walks the key depth first: for each key it writes
 * the key line, one line per value from value_line and a blank line, then descends into the
 * subkeys. parse_reg_file splits the text into lines and hands them to Parser. Parser checks the
 * header, then reads key lines, value lines and continued hex lists into FileKey records without
 * touching the registry. Errors in either direction are ToolError, and parse errors carry the line
 * number.
 */
#include "tools/vqrreg/reg_file.h"

#include "platform/core/format.h"
#include "platform/core/text.h"
#include "tools/vqrreg/errors.h"
#include "tools/vqrreg/value_text.h"

namespace vqr::tools::vqrreg {

using namespace platform::reg;
using platform::format;

namespace {

// The longest hex line written before a break. A broken line then carries one extra backslash, and
// each continuation line starts with two spaces.
constexpr std::size_t kHexLineWidth = 77;

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Escapes only backslash and double quote, the two escapes read_quoted accepts; for example, a"b
// becomes "a\"b".
std::string quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Text that stores back to exactly these bytes and fits on one line.
bool is_plain_sz(std::string_view bytes) {
    // Rejects any character below 0x20, which includes line breaks, and any bytes that converting
    // to text and back would not reproduce. Such strings are written as hex(type) instead.
    const std::string text = sz_from_bytes(bytes);
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return sz_bytes(text) == bytes;
}

std::string value_line(const std::string& name, std::uint32_t type, const std::string& bytes) {
    // A name cannot be escaped across lines, so a name holding CR or LF stops the whole export.
    if (has_line_break(name)) throw ToolError("a value name holds a line break and cannot be exported: " + quote(name));
    // The default value is written as @, and every other name is quoted.
    const std::string head = (name.empty() ? std::string("@") : quote(name)) + "=";
    if (type == REG_SZ && is_plain_sz(bytes)) return head + quote(sz_from_bytes(bytes)) + "\n";
    // For example, the value 10 is written as dword:0000000a. A REG_DWORD of any other size falls
    // through to hex(type).
    if (type == REG_DWORD && bytes.size() == 4) return head + format("dword:%08x\n", dword_from_bytes(bytes));
    std::string out;
    // REG_BINARY uses hex:, and any other type uses hex(N): with N in lower-case hex.
    std::string line = head + (type == REG_BINARY ? std::string("hex:") : format("hex(%x):", type));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::string piece =
            format("%02x", static_cast<unsigned char>(bytes[i])) + (i + 1 < bytes.size() ? "," : "");
        // Breaks the line before a piece would push it past kHexLineWidth. With the 13-character
        // head "Status"=hex:, the first line holds 21 bytes (13 + 21 × 3 = 76), because the 22nd
        // piece would bring it to 78 or 79.
        if (line.size() + piece.size() > kHexLineWidth) {
            // The previous piece ended with a comma, so the backslash comes right after that
            // comma.
            out += line + "\\\n";
            line = "  ";
        }
        line += piece;
    }
    return out + line + "\n";
}

// Any result other than success becomes a ToolError that names the key.
void check(long rc, const std::string& what) {
    if (rc != ERROR_SUCCESS) throw ToolError(what + ": " + registry_error_text(rc));
}

void export_key(const Key& key, std::string& out) {
    const std::string name = full_key_name(key.hive(), key.path());
    if (has_line_break(name)) throw ToolError("a key name holds a line break and cannot be exported: " + name);
    out += "[" + name + "]\n";
    std::string value_name, bytes, sub_name;
    std::uint32_t type = 0;
    // Indexes count up until the key reports ERROR_NO_MORE_ITEMS; any other failure aborts the
    // export.
    for (std::uint32_t i = 0;; ++i) {
        const long rc = key.enum_value(i, &value_name, &type, &bytes);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        check(rc, name);
        out += value_line(value_name, type, bytes);
    }
    // The blank line closes this key's values before its subkeys follow, and so separates keys in
    // the output.
    out += "\n";
    for (std::uint32_t i = 0;; ++i) {
        const long rc = key.enum_subkey(i, &sub_name);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        check(rc, name);
        Key sub;
        // Each subkey is opened read-only and exported recursively, so every key appears before
        // everything below it.
        check(key.open_subkey(sub_name, KEY_READ, sub), name + "\\" + sub_name);
        export_key(sub, out);
    }
}

// Reads a quoted text starting at text[pos] == '"'; leaves pos after the closing quote.
std::string read_quoted(std::string_view text, std::size_t& pos) {
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (++pos == text.size() || (text[pos] != '\\' && text[pos] != '"'))
                throw ToolError("a backslash in quotes must be followed by \\ or \"");
            out += text[pos];
        } else {
            out += c;
        }
    }
    // Reached when the text ends before a closing quote.
    throw ToolError("closing quote missing");
}

std::string parse_hex_list(std::string_view list) {
    std::string bytes;
    // An empty or blank list gives zero bytes, as for an empty REG_BINARY.
    if (platform::trim(list).empty()) return bytes;
    while (true) {
        const std::size_t cut = list.find(',');
        const std::string_view item = platform::trim(list.substr(0, cut));
        // Each item, with spaces trimmed, must be exactly two hex digits, so a trailing comma
        // leaves an empty item and fails. For example, "01, ff" gives the bytes 0x01 and 0xff.
        if (item.size() != 2 || hex_value(item[0]) < 0 || hex_value(item[1]) < 0)
            throw ToolError("hex data must be two-digit bytes separated by commas");
        bytes += static_cast<char>(hex_value(item[0]) * 16 + hex_value(item[1]));
        if (cut == std::string_view::npos) return bytes;
        list.remove_prefix(cut + 1);
    }
}

std::uint32_t parse_hex_number(std::string_view digits, const char* what) {
    // Allowing at most eight digits keeps the value within 32 bits, so no overflow check is
    // needed; "0000000a" gives 10.
    if (digits.empty() || digits.size() > 8) throw ToolError(format("%s needs 1 to 8 hex digits", what));
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (hex_value(c) < 0) throw ToolError(format("%s needs hex digits", what));
        value = value * 16 + static_cast<std::uint32_t>(hex_value(c));
    }
    return value;
}

class Parser {
public:
    // A leading copy of the three-byte sequence below is dropped, then the text is split on LF
    // only. The lines are views into text, so the text must outlive the parser. A final LF adds no
    // empty line.
    explicit Parser(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        while (!text.empty()) {
            const std::size_t nl = text.find('\n');
            lines_.push_back(text.substr(0, nl));
            if (nl == std::string_view::npos) break;
            text.remove_prefix(nl + 1);
        }
    }

    std::vector<FileKey> parse() {
        try {
            expect_header();
            while (next_ < lines_.size()) parse_line(take_line());
        } catch (const ToolError& e) {
            // next_ already points past the line being parsed, so it equals that line's 1-based
            // number. Inside continued hex data, it is the last line read.
            throw ToolError(format("line %zu: %s", next_, e.what()));
        }
        return std::move(keys_);
    }

private:
    std::string_view take_line() { return platform::trim(lines_[next_++]); }

    // Blank lines may come before the header. The first non-blank line, as trimmed by take_line,
    // must equal the header exactly.
    void expect_header() {
        while (next_ < lines_.size()) {
            const std::string_view line = take_line();
            if (line.empty()) continue;
            if (line == kRegFileHeader) return;
            break;
        }
        throw ToolError("not a vqrreg export file: the first line must be \"" + std::string(kRegFileHeader) + "\"");
    }

    void parse_line(std::string_view line) {
        // Blank lines and lines starting with ; are skipped anywhere after the header.
        if (line.empty() || line[0] == ';') return;
        if (line[0] == '[') {
            if (line.back() != ']') throw ToolError("a key line must end with ]");
            // The brackets are stripped and the rest must be a valid key name. Every key line
            // starts a new FileKey, even when the same key appeared earlier.
            KeyName key = parse_key_name(line.substr(1, line.size() - 2));
            if (!is_valid_key_path(key.path)) throw ToolError("a key name is longer than 255 characters");
            keys_.push_back(FileKey{std::move(key), {}});
            return;
        }
        if (keys_.empty()) throw ToolError("a value comes before the first [key] line");
        std::size_t pos = 0;
        FileValue value{};
        // @ names the default value and leaves value.name empty.
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] == '"') {
            value.name = read_quoted(line, pos);
        } else {
            throw ToolError("a value line must begin with \"name\" or @");
        }
        // No space is allowed between the name and =, so "a" = fails; the data starts right after
        // the =.
        if (pos >= line.size() || line[pos] != '=') throw ToolError("= expected after the value name");
        parse_data(line.substr(pos + 1), value);
        keys_.back().values.push_back(std::move(value));
    }

    void parse_data(std::string_view data, FileValue& value) {
        // Quoted data must end the line, and it becomes REG_SZ through sz_bytes.
        if (!data.empty() && data[0] == '"') {
            std::size_t pos = 0;
            const std::string text = read_quoted(data, pos);
            if (pos != data.size()) throw ToolError("text after the closing quote");
            value.type = REG_SZ;
            value.bytes = sz_bytes(text);
        } else if (data.substr(0, 6) == "dword:") {
            value.type = REG_DWORD;
            // parse_hex_number rejects more than eight digits, so dword:000000001 fails.
            value.bytes = dword_bytes(parse_hex_number(data.substr(6), "dword:"));
        } else if (data.substr(0, 3) == "hex") {
            const std::size_t colon = data.find(':');
            if (colon == std::string_view::npos) throw ToolError("hex data needs a colon");
            // form is the text between hex and the colon. An empty form means REG_BINARY and "(2)"
            // means type 2; "hex():" fails because the parentheses must hold at least one digit.
            const std::string_view form = data.substr(3, colon - 3);
            if (form.empty()) {
                value.type = REG_BINARY;
            } else if (form.size() > 2 && form.front() == '(' && form.back() == ')') {
                value.type = parse_hex_number(form.substr(1, form.size() - 2), "hex(type)");
            } else {
                throw ToolError("hex data must begin with hex: or hex(type):");
            }
            std::string list(data.substr(colon + 1));
            while (!list.empty() && list.back() == '\\') {
                list.pop_back();
                if (next_ == lines_.size()) throw ToolError("the file ends inside continued hex data");
                list += take_line();
            }
            value.bytes = parse_hex_list(list);
        } else {
            throw ToolError("data must be \"text\", dword:, hex: or hex(type):");
        }
    }

    // Views into the text given to the constructor.
    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
    // Filled in file order. Each value goes to the key read last.
    std::vector<FileKey> keys_;
};

}  // namespace

std::string export_tree(const Key& key) {
    std::string out = std::string(kRegFileHeader) + "\n\n";
    export_key(key, out);
    return out;
}

std::vector<FileKey> parse_reg_file(std::string_view text) { return Parser(text).parse(); }

}  // namespace vqr::tools::vqrreg
