#pragma once
// A profile (INI) file in memory: its lines as written, with the sections and entries they hold.
// Edits change only the lines they concern, so comments, order and spacing survive a write.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/encoding.h"

namespace vqr::platform::profile {

class Document {
public:
    static Document parse(std::string_view bytes);
    // The file's bytes in the encoding and line ends it was read with (CR LF for a new file).
    std::string serialize() const;

    // Names of every section, in file order.
    std::vector<std::string> section_names() const;
    // The value of the first matching key of the first matching section, trimmed, quotes kept
    // (names compare trimmed and case-insensitively);
    // nullopt when the section or key is missing or the line has no '='.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The section's lines as the section listing gives them: "name=value" for entries and the
    // trimmed text of lines without '='; comments and blank lines left out.
    std::vector<std::string> section_lines(std::string_view section) const;
    // Names of the section's entries (lines with '=').
    std::vector<std::string> key_names(std::string_view section) const;

    // Replaces the value in place, or adds the key at the end of the section, or adds the section.
    void set_value(std::string_view section, std::string_view key, std::string_view value);
    // Each answers whether anything changed.
    bool remove_key(std::string_view section, std::string_view key);
    bool remove_section(std::string_view section);

private:
    enum class Kind { blank, comment, section, entry, text };
    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\r\n", "\n" or "" for a last line without one
        Kind kind;
        std::string name;   // section name, entry name or trimmed text
        std::string value;  // entry value, trimmed
        std::optional<std::string> raw;  // the bytes of `text` as read; none for a new or changed line
    };

    static Line make_line(std::string text, std::string end);
    // One past the last line of the section whose header is line `header`.
    std::size_t section_end(std::size_t header) const;
    template <typename Visit>
    void for_each_line_in(std::string_view section, Visit visit) const;
    std::optional<std::size_t> find_section(std::string_view section) const;

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::utf8;
    std::string newline_ = "\r\n";
};

}  // namespace vqr::platform::profile
