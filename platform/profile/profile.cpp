/*
 * Implements the profile calls on top of Document. Every read goes through read_document, which
 * hands back a parsed, shared document for the file. Every write goes through edit, which locks
 * the file, parses it afresh, runs one change on the Document and writes the serialized result
 * only when the change asks for it. The buffer calls convert UTF-8 results to UTF-16: copy_text
 * handles single values and copy_list handles double-null-terminated lists, each answering the
 * truncated counts.
 */
#include "platform/profile/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/core/unique_fd.h"
#include "platform/profile/document.h"
#include "platform/profile/document_cache.h"

namespace vqr::platform::profile {
namespace fs = std::filesystem;

namespace {

std::string_view strip_quotes(std::string_view value) {
    // Both ends must carry the same quote character: 'a' becomes a, while "a' and a lone " stay as
    // they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string_view trim_trailing_blanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string lookup(const Document& doc, std::string_view section, std::string_view key,
                   std::string_view default_value) {
    // A stored value loses its quotes; a default is not unquoted, only stripped of trailing
    // blanks.
    if (const auto value = doc.value(section, key)) return std::string(strip_quotes(*value));
    return std::string(trim_trailing_blanks(default_value));
}

std::uint32_t copy_text(std::string_view text, char16_t* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    const std::u16string wide = utf8_to_utf16(text);
    // Counts are UTF-16 code units, so a character beyond the Basic Multilingual Plane counts
    // twice and may be cut between its halves. Example: "hello" with size 4 copies "hel" and
    // answers 3.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(wide.size(), size - 1));
    std::copy_n(wide.begin(), count, buffer);
    buffer[count] = u'\0';
    return count;
}

// name\0name\0\0; a list that does not fit keeps what fits of it, ends in two nulls and answers size-2.
std::uint32_t copy_list(const std::vector<std::string>& items, char16_t* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    std::u16string list;
    for (const std::string& item : items) {
        list += utf8_to_utf16(item);
        list += u'\0';
    }
    // The extra unit is the final null after the last item's own. {"a","b"} gives "a\0b\0", which
    // needs size 5 and answers 4.
    if (list.size() + 1 <= size) {
        std::copy(list.begin(), list.end(), buffer);
        buffer[list.size()] = u'\0';
        // An empty list still reads as a double-null-terminated one.
        if (list.empty() && size >= 2) buffer[1] = u'\0';
        return static_cast<std::uint32_t>(list.size());
    }
    if (size == 1) {
        buffer[0] = u'\0';
        return 0;
    }
    // The cut may fall inside a name. "a\0b\0" with size 4 leaves "a\0\0\0" and answers 2.
    std::copy_n(list.begin(), size - 2, buffer);
    buffer[size - 2] = u'\0';
    buffer[size - 1] = u'\0';
    return size - 2;
}

// The view has length 3, so NUL is searched for as well.
bool has_break(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

bool valid_section(std::string_view section) { return !has_break(section) && section.find(']') == section.npos; }

bool valid_key(std::string_view key) {
    const std::string_view name = trim(key);
    // The leading ';' and '[' test uses the trimmed name, because leading blanks are dropped on
    // reading and the line would then parse as a comment or a section.
    return !has_break(key) && key.find('=') == key.npos && !name.starts_with(';') && !name.starts_with('[');
}

// Read-modify-write under an exclusive lock on the file, written whole through a sibling and
// a rename so readers never see half a file. A writer that waited while another replaced the
// file starts again on the new one, so no update is lost.
bool edit(const fs::path& file, bool create, const std::function<bool(Document&)>& change) {
    for (;;) {
        UniqueFd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600));
        // A file that is missing when nothing may be created has nothing to delete, so this
        // succeeds.
        if (!fd) return !create && errno == ENOENT;
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) return false;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd.get(), &held) != 0) return false;
        // Another writer may have renamed a new file into place while this one waited. The lock
        // would then sit on the old inode, so the descriptor is dropped and the loop reopens by
        // name; a failed stat, from a removed file, retries the same way.
        if (::stat(file.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) continue;
        const auto bytes = read_file(file);
        if (!bytes) return false;
        Document doc = Document::parse(*bytes);
        // A change that finds nothing to do, such as deleting a missing key, still succeeds
        // without writing.
        if (!change(doc)) return true;
        return write_file(file, doc.serialize());
    }
}

}  // namespace

std::uint32_t get_private_profile_string(const char* section, const char* key, const char* default_value,
                                         char16_t* buffer, std::uint32_t size, const fs::path& file) {
    const std::shared_ptr<const Document> doc = read_document(file);
    if (section == nullptr) return copy_list(doc->section_names(), buffer, size);
    // A null default has already become "" at this point.
    if (key == nullptr) return copy_list(doc->key_names(section), buffer, size);
    return copy_text(lookup(*doc, section, key, default_value ? default_value : ""), buffer, size);
}

std::uint32_t get_private_profile_section(const char* section, char16_t* buffer, std::uint32_t size,
                                          const fs::path& file) {
    // An empty list still yields the double-null terminator when size allows.
    if (section == nullptr) return copy_list({}, buffer, size);
    return copy_list(read_document(file)->section_lines(section), buffer, size);
}

std::uint32_t get_private_profile_section_names(char16_t* buffer, std::uint32_t size, const fs::path& file) {
    return copy_list(read_document(file)->section_names(), buffer, size);
}

bool write_private_profile_string(const char* section, const char* key, const char* value, const fs::path& file) {
    // With no section, only the flush form (no key and no value) succeeds.
    if (section == nullptr) return key == nullptr && value == nullptr;
    if (key == nullptr) return delete_section(file, section);
    if (value == nullptr) return delete_key(file, section, key);
    return write_string(file, section, key, value);
}

std::string read_string(const fs::path& file, std::string_view section, std::string_view key,
                        std::string_view default_value) {
    return lookup(*read_document(file), section, key, default_value);
}

int read_int(const fs::path& file, std::string_view section, std::string_view key, int default_value) {
    // No default is passed here, so a missing key also reads as empty. A value of only blanks or
    // letters yields 0, not `default_value`.
    const std::string text = read_string(file, section, key);
    if (text.empty()) return default_value;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 instead of overflowing, so "4294967297" reads as
        // 1.
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    // "-5" becomes 2^32-5, which converts back to the int -5.
    return static_cast<int>(negative ? 0u - value : value);
}

std::vector<std::string> read_section(const fs::path& file, std::string_view section) {
    return read_document(file)->section_lines(section);
}

std::vector<std::string> read_section_names(const fs::path& file) { return read_document(file)->section_names(); }

std::vector<std::string> read_key_names(const fs::path& file, std::string_view section) {
    return read_document(file)->key_names(section);
}

bool write_string(const fs::path& file, std::string_view section, std::string_view key, std::string_view value) {
    // Only writes are checked; deletions pass their names straight to the Document.
    if (!valid_section(section) || !valid_key(key) || has_break(value)) return false;
    return edit(file, true, [&](Document& doc) {
        doc.set_value(section, key, value);
        // Always asks for a write, even when the value is already the same.
        return true;
    });
}

bool delete_key(const fs::path& file, std::string_view section, std::string_view key) {
    return edit(file, false, [&](Document& doc) { return doc.remove_key(section, key); });
}

bool delete_section(const fs::path& file, std::string_view section) {
    return edit(file, false, [&](Document& doc) { return doc.remove_section(section); });
}

}  // namespace vqr::platform::profile
