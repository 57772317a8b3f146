/*
 * Holds a profile as a vector of classified lines. parse() decodes the bytes and classifies each
 * line with make_line(), and serialize() hands every line back to the encoder with its own line
 * end. Queries find the first header whose name matches without regard to case, then walk the
 * lines up to the next header through for_each_line_in(). Edits replace or insert whole Line
 * values, so untouched lines keep their raw bytes. The first line end seen becomes newline_, used
 * for every line the edits add.
 */
#include "platform/profile/document.h"

#include "platform/core/text.h"

namespace vqr::platform::profile {

// The bracket test comes before the '=' test, so "[a]=b" is a section header; "=x" becomes an
// entry with an empty name.
Document::Line Document::make_line(std::string text, std::string end) {
    Line line{std::move(text), std::move(end), Kind::blank, {}, {}, {}};
    const std::string_view body = trim(line.text);
    // A whitespace-only line counts as blank but keeps its text for writing.
    if (body.empty()) return line;
    if (body.front() == ';') {
        line.kind = Kind::comment;
    } else if (body.front() == '[') {
        // A header without its closing bracket still opens a section, named by the rest of the line.
        const std::string_view inner = body.substr(1);
        line.kind = Kind::section;
        // "[ Main ] junk" and "[Main" both name the section "Main"; without ']' find gives npos
        // and substr takes the rest.
        line.name = std::string(trim(inner.substr(0, inner.find(']'))));
    } else if (const std::size_t eq = body.find('='); eq != std::string_view::npos) {
        line.kind = Kind::entry;
        // The first '=' splits, so "a = b=c" gives the name "a" and the value "b=c".
        line.name = std::string(trim(body.substr(0, eq)));
        line.value = std::string(trim(body.substr(eq + 1)));
    } else {
        line.kind = Kind::text;
        line.name = std::string(body);
    }
    return line;
}

Document Document::parse(std::string_view bytes) {
    DecodedLines decoded = decode_lines(bytes);
    Document doc;
    doc.encoding_ = decoded.encoding;
    bool newline_known = false;
    for (SourceLine& source : decoded.lines) {
        // A file with no line ends keeps the "\r\n" default.
        if (!newline_known && !source.end.empty()) {
            doc.newline_ = source.end;
            newline_known = true;
        }
        Line line = make_line(std::move(source.text), std::move(source.end));
        // raw is attached here, so lines that make_line() builds for edits have none.
        line.raw = std::move(source.raw);
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

std::string Document::serialize() const {
    std::vector<SourceLine> lines;
    lines.reserve(lines_.size());
    // Each line's raw bytes go to the encoder along with its text; edited lines carry none.
    for (const Line& line : lines_) lines.push_back(SourceLine{line.text, line.end, line.raw});
    return encode_lines(lines, encoding_);
}

std::size_t Document::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::section) ++i;
    return i;
}

std::optional<std::size_t> Document::find_section(std::string_view section) const {
    const std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // With duplicate headers the first wins, and queries never see the later sections.
        if (lines_[i].kind == Kind::section && equals_nocase(lines_[i].name, wanted)) return i;
    }
    return std::nullopt;
}

template <typename Visit>
void Document::for_each_line_in(std::string_view section, Visit visit) const {
    const auto header = find_section(section);
    if (!header) return;
    const std::size_t end = section_end(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        // A false return stops the walk early; for a missing section visit is never called.
        if (!visit(i, lines_[i])) return;
    }
}

std::vector<std::string> Document::section_names() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind == Kind::section) names.push_back(line.name);
    }
    return names;
}

std::optional<std::string> Document::value(std::string_view section, std::string_view key) const {
    std::optional<std::string> found;
    const std::string_view wanted = trim(key);
    for_each_line_in(section, [&](std::size_t, const Line& line) {
        if (line.kind == Kind::entry && equals_nocase(line.name, wanted)) found = line.value;
        // Returning false once found stops at the first matching key.
        return !found;
    });
    return found;
}

std::vector<std::string> Document::section_lines(std::string_view section) const {
    std::vector<std::string> out;
    for_each_line_in(section, [&](std::size_t, const Line& line) {
        // Rebuilt from the trimmed parts, so "a = b" is listed as "a=b".
        if (line.kind == Kind::entry) out.push_back(line.name + "=" + line.value);
        if (line.kind == Kind::text) out.push_back(line.name);
        return true;
    });
    return out;
}

std::vector<std::string> Document::key_names(std::string_view section) const {
    std::vector<std::string> out;
    for_each_line_in(section, [&](std::size_t, const Line& line) {
        if (line.kind == Kind::entry) out.push_back(line.name);
        return true;
    });
    return out;
}

void Document::set_value(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view wanted = trim(key);
    const auto header = find_section(section);
    if (!header) {
        // Keep the last line whole and leave one blank line before the new section.
        if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newline_;
        // A blank separator is added only when the file does not already end in a blank line.
        if (!lines_.empty() && lines_.back().kind != Kind::blank) lines_.push_back(make_line({}, newline_));
        lines_.push_back(make_line("[" + std::string(trim(section)) + "]", newline_));
        lines_.push_back(make_line(std::string(wanted) + "=" + std::string(value), newline_));
        return;
    }
    std::optional<std::size_t> entry;
    // Starting at the header makes an empty section get its new key right after the header.
    std::size_t last_content = *header;
    for_each_line_in(section, [&](std::size_t i, const Line& line) {
        if (line.kind == Kind::entry && equals_nocase(line.name, wanted)) entry = i;
        // Comments and text lines count as content, so a new key lands after a trailing comment.
        if (line.kind != Kind::blank) last_content = i;
        return !entry;
    });
    if (entry) {
        Line& line = lines_[*entry];
        // The stored name spelling and line end are kept; the rebuilt line has no raw bytes, so
        // "Key = 1" set to 2 is written as "Key=2".
        line = make_line(line.name + "=" + std::string(value), line.end);
        return;
    }
    // New keys follow the section's last non-blank line, so blank separators stay in place.
    if (lines_[last_content].end.empty()) lines_[last_content].end = newline_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_content) + 1,
                  make_line(std::string(wanted) + "=" + std::string(value), newline_));
}

bool Document::remove_key(std::string_view section, std::string_view key) {
    std::optional<std::size_t> entry;
    const std::string_view wanted = trim(key);
    for_each_line_in(section, [&](std::size_t i, const Line& line) {
        if (line.kind == Kind::entry && equals_nocase(line.name, wanted)) entry = i;
        return !entry;
    });
    if (!entry) return false;
    // Only the first matching key is removed; a later duplicate then becomes the one value()
    // returns.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*entry));
    return true;
}

bool Document::remove_section(std::string_view section) {
    // Every section of that name goes, so a duplicate further down cannot reappear in its place.
    bool removed = false;
    // Each pass searches from the top again, since the erase shifts indexes; every pass removes at
    // least the header, so the loop ends.
    while (const auto header = find_section(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(section_end(*header)));
        removed = true;
    }
    return removed;
}

}  // namespace vqr::platform::profile
