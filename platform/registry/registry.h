#pragma once
// The registry: one SQLite database per hive under the root directory.
// Key paths and value names are case-insensitive and keep the case they were created with.
// Results are the Windows error numbers (0 = success), never exceptions.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::platform::reg {

enum class Hive { CurrentUser, LocalMachine };

// Value types (numbers as the Windows registry has them).
enum : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// Access rights (Windows' numbers).
enum : std::uint32_t {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_NOTIFY = 0x0010,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

// Results (Windows' error numbers).
enum : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_CANTREAD = 1012,
    ERROR_CANTWRITE = 1013,
    ERROR_KEY_DELETED = 1018,
};

// One open key. Move-only; closes with the object. A default-constructed Key is closed.
class Key {
public:
    Key();
    ~Key();
    Key(Key&&) noexcept;
    Key& operator=(Key&&) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    bool is_open() const;
    std::uint32_t access() const;

    // Opens an existing key ("" is the hive's root). ERROR_FILE_NOT_FOUND when it is missing.
    static long open(Hive hive, std::string_view path, std::uint32_t access, Key& out);
    // Creates every missing level and opens the key; `created` tells whether the key itself is new.
    // Paths are split at backslashes, empty components are ignored; key names are at most 255
    // UTF-16 units (ERROR_INVALID_PARAMETER otherwise).
    static long create(Hive hive, std::string_view path, std::uint32_t access, Key& out, bool* created = nullptr);

    // Subkeys relative to this key. Opening needs no right on this key; creating a missing level
    // needs KEY_CREATE_SUB_KEY. Every operation on a key deleted meanwhile answers ERROR_KEY_DELETED.
    long open_subkey(std::string_view subpath, std::uint32_t access, Key& out) const;
    long create_subkey(std::string_view subpath, std::uint32_t access, Key& out, bool* created = nullptr) const;

    // Reads a value: its type and raw bytes (REG_SZ/REG_EXPAND_SZ/REG_MULTI_SZ as UTF-16LE with
    // terminating null, REG_DWORD as 4 little-endian bytes). Needs KEY_QUERY_VALUE.
    long query_value(std::string_view name, std::uint32_t* type, std::string* bytes) const;
    // Writes a value from raw bytes. Needs KEY_SET_VALUE.
    long set_value(std::string_view name, std::uint32_t type, std::string_view bytes) const;
    long delete_value(std::string_view name) const;

    // Enumeration by index in a stable order (names in their stored case, ordered by folded name).
    // ERROR_NO_MORE_ITEMS past the end. Subkeys need KEY_ENUMERATE_SUB_KEYS, values KEY_QUERY_VALUE.
    long enum_subkey(std::uint32_t index, std::string* name) const;
    long enum_value(std::uint32_t index, std::string* name, std::uint32_t* type = nullptr,
                    std::string* bytes = nullptr) const;

    // Deletes the subkey (or this key's own contents and subkeys when `subkey` is empty) with its tree.
    // The subkey form needs no right on this key (the subkey is opened for deletion, as Windows does);
    // clearing this key needs KEY_QUERY_VALUE, KEY_SET_VALUE and KEY_ENUMERATE_SUB_KEYS.
    long delete_tree(std::string_view subkey) const;

    // The key's full path in its stored case, and its hive.
    std::string path() const;
    Hive hive() const;

    struct Impl;  // defined by the implementation

private:
    static long open_root(Hive hive, Key& out);

    std::unique_ptr<Impl> impl_;
};

// Runs `body` as one write transaction of the hive: what this thread changes in the hive inside
// it commits together when `body` answers ERROR_SUCCESS, and nothing when it answers anything
// else or throws (the exception passes on). Other threads and processes wait for it to end.
// Transactions of both hives may nest; each commits with its own body.
long transact(Hive hive, const std::function<long()>& body);

// Runs `body` in one read snapshot of the hive: what this thread reads in the hive inside it
// belongs to one committed state. Writes inside it fail (ERROR_CANTWRITE). The answer is body's.
long snapshot(Hive hive, const std::function<long()>& body);

// RegFlushKey: every change committed to the hive so far is on the disk when this answers
// ERROR_SUCCESS. Without it a change reaches the disk lazily: at the hive's next checkpoint, or
// when the process that made it closes the hive; a killed process loses nothing it committed.
long flush(Hive hive);

// True when every component of the path is a key name Key::create accepts (1 to 255 UTF-16 units).
bool is_valid_key_path(std::string_view path);

// The database file that holds the hive under the current root directory.
std::filesystem::path hive_file(Hive hive);

// Byte helpers for REG_SZ and REG_DWORD data.
std::string sz_bytes(std::string_view utf8);        // UTF-16LE with terminating null
std::string sz_from_bytes(std::string_view bytes);  // stops at the first null; odd byte dropped
std::string dword_bytes(std::uint32_t value);
std::uint32_t dword_from_bytes(std::string_view bytes);  // 0 when shorter than 4 bytes

}  // namespace vqr::platform::reg
