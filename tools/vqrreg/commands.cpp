/*
 * Carries out vqrreg's query, add, delete, export and import commands on top of the platform
 * registry wrapper. Each registry result goes through check, which turns any code other than
 * ERROR_SUCCESS into a ToolError naming the key or value, so a command stops at its first failure.
 * Keys are opened with only the access each step needs. Import parses the whole file before
 * touching the registry, then does all of its writes inside nested transactions, one per hive.
 */
#include "tools/vqrreg/commands.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/core/file.h"
#include "platform/registry/registry.h"
#include "tools/vqrreg/errors.h"
#include "tools/vqrreg/reg_file.h"
#include "tools/vqrreg/value_text.h"

namespace vqr::tools::vqrreg {

using namespace platform::reg;

namespace {

void check(long rc, const std::string& what) {
    if (rc != ERROR_SUCCESS) throw ToolError(what + ": " + registry_error_text(rc));
}

Key open_key(const KeyName& name, std::uint32_t access) {
    Key key;
    check(Key::open(name.hive, name.path, access, key), full_key_name(name.hive, name.path));
    return key;
}

// An empty value name is the key's default value.
std::string shown_name(const std::string& name) { return name.empty() ? "(Default)" : name; }

void print_value(const std::string& name, std::uint32_t type, const std::string& bytes) {
    std::printf("    %s    %s    %s\n", shown_name(name).c_str(), type_name(type).c_str(),
                data_to_text(type, bytes).c_str());
}

}  // namespace

void query_key(const KeyName& name, const std::optional<std::string>& value) {
    const Key key = open_key(name, KEY_READ);
    // The name is rebuilt from the opened key's own hive and path, so output shows the stored form
    // instead of what was typed.
    const std::string full = full_key_name(key.hive(), key.path());
    std::uint32_t type = 0;
    std::string bytes, item;
    if (value) {
        check(key.query_value(*value, &type, &bytes), full + " value " + shown_name(*value));
        std::printf("%s\n", full.c_str());
        print_value(*value, type, bytes);
        return;
    }
    std::printf("%s\n", full.c_str());
    // Indexes rise from 0 until ERROR_NO_MORE_ITEMS; any other code ends the command through
    // check. Values come first, then a blank line, then each subkey as a full path.
    for (std::uint32_t i = 0;; ++i) {
        const long rc = key.enum_value(i, &item, &type, &bytes);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        check(rc, full);
        print_value(item, type, bytes);
    }
    std::printf("\n");
    for (std::uint32_t i = 0;; ++i) {
        const long rc = key.enum_subkey(i, &item);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        check(rc, full);
        std::printf("%s\\%s\n", full.c_str(), item.c_str());
    }
}

void add_key(const KeyName& name, const std::optional<std::string>& value, std::uint32_t type, std::string_view data,
             bool force) {
    // The data is checked before anything is created.
    const std::string bytes = value ? data_from_text(type, data) : std::string();
    Key key;
    const std::string full = full_key_name(name.hive, name.path);
    // A failure to open the key or to find the value counts as absent; the null type and data
    // pointers make this a pure presence test.
    if (value && !force && Key::open(name.hive, name.path, KEY_QUERY_VALUE, key) == ERROR_SUCCESS &&
        key.query_value(*value, nullptr, nullptr) == ERROR_SUCCESS)
        throw ToolError(full + " value " + shown_name(*value) + " exists already; use /f to overwrite it");
    check(Key::create(name.hive, name.path, KEY_ALL_ACCESS, key), full);
    if (value) check(key.set_value(*value, type, bytes), full + " value " + shown_name(*value));
}

void delete_key(const KeyName& name, const std::optional<std::string>& value) {
    const std::string full = full_key_name(name.hive, name.path);
    if (value) {
        check(open_key(name, KEY_SET_VALUE).delete_value(*value), full + " value " + shown_name(*value));
        return;
    }
    // The stored path has no empty components, so its last backslash parts parent and name.
    const std::string path = open_key(name, KEY_READ).path();
    // An empty stored path is the hive itself.
    if (path.empty()) throw ToolError("a hive's root key cannot be deleted: " + full);
    const std::size_t cut = path.rfind('\\');
    // With no backslash, npos + 1 wraps to 0: "Software\A" gives parent "Software" and name "A",
    // while "Software" gives the hive root and name "Software".
    const KeyName parent{name.hive, cut == std::string::npos ? std::string() : path.substr(0, cut)};
    check(open_key(parent, KEY_READ).delete_tree(path.substr(cut + 1)), full);
}

void export_key(const KeyName& name, const std::filesystem::path& file, bool overwrite) {
    // The tree text is built first, so a key that cannot be read leaves the file untouched.
    const std::string text = export_tree(open_key(name, KEY_READ));
    if (!overwrite && platform::file_exists(file))
        throw ToolError(file.string() + " exists already; use /y to overwrite it");
    if (!platform::write_file(file, text)) throw ToolError("cannot write " + file.string());
}

void import_file(const std::filesystem::path& file) {
    const auto text = platform::read_file(file);
    if (!text) throw ToolError("cannot read " + file.string());
    std::vector<FileKey> keys;
    try {
        keys = parse_reg_file(*text);
    } catch (const ToolError& e) {
        // Parse errors come before any write, which the message states.
        throw ToolError(file.string() + ": " + e.what() + "; nothing was imported");
    }
    // One transaction per hive in the file, nested, so a failure or a kill partway leaves the
    // registry as it was.
    std::vector<Hive> hives;
    // Hives are kept in order of first appearance, each once.
    for (const FileKey& k : keys) {
        if (std::find(hives.begin(), hives.end(), k.key.hive) == hives.end()) hives.push_back(k.key.hive);
    }
    const std::function<long(std::size_t)> within = [&](std::size_t level) -> long {
        // Each level wraps the next in a transaction on one hive; with two hives this is
        // transact(h0, transact(h1, writes)), and the writes run only past the last level.
        if (level < hives.size()) return transact(hives[level], [&] { return within(level + 1); });
        for (const FileKey& k : keys) {
            const std::string full = full_key_name(k.key.hive, k.key.path);
            Key key;
            check(Key::create(k.key.hive, k.key.path, KEY_ALL_ACCESS, key), full);
            for (const FileValue& v : k.values)
                check(key.set_value(v.name, v.type, v.bytes), full + " value " + v.name);
        }
        return ERROR_SUCCESS;
    };
    try {
        // A failure code returned from the transactions also becomes a ToolError.
        check(within(0), "import " + file.string());
    } catch (const ToolError& e) {
        // Every failure gets the same ending, whether from opening, writing or the transactions.
        throw ToolError(std::string(e.what()) + "; nothing was imported");
    }
}

}  // namespace vqr::tools::vqrreg
