/*
 * Writes, lists, reads and removes desktop entry files in the autostart folder, and escapes their
 * values so each kind comes back as intended. Names and comments are display text, with control
 * characters turned to blanks. Extra values are percent-encoded and then escaped, so decode_exact
 * returns them byte for byte. Exec values are quoted, have '%' doubled and are then escaped. Every
 * file operation goes through entry_path and plain_id, which keep an id inside the folder.
 */
#include "platform/core/autostart.h"

#include <cstdlib>
#include <system_error>

#include "platform/core/file.h"
#include "platform/core/format.h"

namespace vqr::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::string_view kSuffix = ".desktop";

// Control means below 0x20 or DEL (0x7f); bytes of UTF-8 sequences are 0x80 or above, so they
// pass.
bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The general escapes of a string value: the letter after the backslash and what it stands for.
struct Escape {
    char letter;
    char stands_for;
};
// No two rows share a stands_for value, so a character matches at most one escape; 's' is used
// only for a leading blank, so " a b" becomes "\sa b".
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'s', ' '}};

// A leading blank is escaped, or the reader's trimming would lose it; other blanks stay.
std::string escape_string_value(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Escape* escape = nullptr;
        for (const Escape& e : kEscapes) {
            // The i == 0 test limits the 's' escape to the first character.
            if (e.stands_for == text[i] && (e.letter != 's' || i == 0)) escape = &e;
        }
        if (escape != nullptr) {
            out += '\\';
            out += escape->letter;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string unescape_string_value(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A backslash at the very end is kept as it is; an unknown letter loses its backslash, so
        // "\q" reads as "q".
        if (c == '\\' && i + 1 < value.size()) {
            c = value[++i];
            for (const Escape& e : kEscapes) {
                if (e.letter == c) c = e.stands_for;
            }
        }
        out += c;
    }
    return out;
}

// Display text: control characters cannot stand in a desktop entry, so they show as blanks.
std::string display_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (is_control(c)) c = ' ';
    }
    return escape_string_value(out);
}

// Exact text: control characters and '%' as "%XX".
std::string encode_exact(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Percent-encoding runs before string escaping, so '%' becomes "%25", a tab "%09" and a
        // line feed "%0A".
        if (is_control(c) || c == '%') out += format("%%%02X", static_cast<unsigned char>(c));
        else out += c;
    }
    return escape_string_value(out);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decode_exact(std::string_view value) {
    const std::string text = unescape_string_value(value);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a '%' with two hex digits after it is decoded; "%zz", or a '%' in the last two
        // characters, stays literal.
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Characters that make an "Exec" argument need quotes.
bool needs_quotes(std::string_view arg) {
    // An empty argument is quoted so it stays as "" instead of vanishing between the separators.
    if (arg.empty()) return true;
    for (const char c : arg) {
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) return true;
    }
    return false;
}

bool plain_id(std::string_view id) {
    return !id.empty() && id.find('/') == std::string_view::npos && id != "." && id != "..";
}

fs::path entry_path(std::string_view id) {
    const fs::path dir = autostart_dir();
    return dir.empty() ? fs::path() : dir / (std::string(id) + std::string(kSuffix));
}

}  // namespace

fs::path autostart_dir() {
    // VQR_ROOT is taken even when relative; XDG_CONFIG_HOME counts only when absolute, else HOME
    // is used.
    if (const char* root = std::getenv("VQR_ROOT"); root && *root) return fs::path(root) / "autostart";
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config && fs::path(config).is_absolute()) {
        return fs::path(config) / "autostart";
    }
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / "autostart";
    return {};
}

std::optional<std::string> desktop_exec_value(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        for (const char c : arg) {
            // Tab, line feed and carriage return are let through here; escape_string_value later
            // writes them as \t, \n and \r.
            if (is_control(c) && c != '\t' && c != '\n' && c != '\r') return std::nullopt;
        }
        std::string quoted;
        if (needs_quotes(arg)) {
            quoted += '"';
            for (const char c : arg) {
                if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
                quoted += c;
            }
            quoted += '"';
        } else {
            quoted = arg;
        }
        std::string field;
        for (const char c : quoted) {
            field += c;
            // '%' is doubled after quoting so the launcher does not read it as a field code: an
            // argument "50%" is written as 50%%.
            if (c == '%') field += '%';
        }
        if (!line.empty()) line += ' ';
        line += field;
    }
    // The general escapes apply on top of the quoting: a backslash inside quotes becomes four.
    return escape_string_value(line);
}

bool write_autostart_entry(std::string_view id, const AutostartEntry& entry) {
    const fs::path path = entry_path(id);
    const std::optional<std::string> exec = desktop_exec_value(entry.exec);
    // An empty argument list yields an empty Exec value, so it is rejected along with an unknown
    // folder, a non-plain id or an unusable argument.
    if (path.empty() || !plain_id(id) || !exec || entry.exec.empty()) return false;
    std::string text = std::string(kGroup) + "\n";
    text += "Type=Application\n";
    text += "Name=" + display_text(entry.name) + "\n";
    if (!entry.comment.empty()) text += "Comment=" + display_text(entry.comment) + "\n";
    text += "Exec=" + *exec + "\n";
    text += "NoDisplay=true\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    // Keys are written as given and only their values are encoded, so a key must already be valid
    // in an entry.
    for (const auto& [key, value] : entry.extra) text += key + "=" + encode_exact(value) + "\n";
    std::error_code ec;
    // The error code is dropped: a folder that could not be made shows up as write_file failing.
    fs::create_directories(path.parent_path(), ec);
    return write_file(path, text);
}

bool remove_autostart_entry(std::string_view id) {
    const fs::path path = entry_path(id);
    if (path.empty() || !plain_id(id)) return false;
    std::error_code ec;
    fs::remove(path, ec);
    // fs::remove sets no error for a missing file, so an id with no entry also answers true.
    return !ec;
}

std::vector<std::string> autostart_entry_ids(std::string_view prefix) {
    std::vector<std::string> ids;
    const fs::path dir = autostart_dir();
    std::error_code ec;
    // A missing folder, or one that cannot be opened, gives an empty list instead of an error.
    if (dir.empty() || !fs::is_directory(dir, ec)) return ids;
    for (const fs::directory_entry& file : fs::directory_iterator(dir, ec)) {
        const std::string name = file.path().filename().string();
        // The size test drops a file named just ".desktop"; an empty prefix matches every entry.
        if (name.size() > kSuffix.size() && name.ends_with(kSuffix) && name.starts_with(prefix)) {
            ids.push_back(name.substr(0, name.size() - kSuffix.size()));
        }
    }
    return ids;
}

std::optional<std::string> read_autostart_value(std::string_view id, std::string_view key) {
    const fs::path path = entry_path(id);
    if (path.empty() || !plain_id(id)) return std::nullopt;
    const std::optional<std::string> text = read_file(path);
    if (!text) return std::nullopt;
    bool in_group = false;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string_view line = std::string_view(*text).substr(start, end - start);
        start = end + 1;
        // Any section header changes the group, so only keys under [Desktop Entry] count, and the
        // first match is returned.
        if (line.starts_with('[')) {
            in_group = line == kGroup;
        } else if (in_group && line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
            return decode_exact(line.substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

}  // namespace vqr::platform
