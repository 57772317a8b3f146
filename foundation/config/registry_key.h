#pragma once
// RegistryKey: the one key object through which every registry access of the system goes.
// A key that does not open answers every read with the caller's default and every write with false.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace vqr {

using platform::reg::Hive;
inline constexpr Hive HKEY_CURRENT_USER = Hive::CurrentUser;
inline constexpr Hive HKEY_LOCAL_MACHINE = Hive::LocalMachine;
using platform::reg::KEY_ALL_ACCESS;
using platform::reg::KEY_READ;
using platform::reg::KEY_WRITE;

class RegistryKey {
public:
    RegistryKey() = default;
    // Opens at construction; same rules as open().
    RegistryKey(Hive root, std::string_view path, bool create = false, std::uint32_t access = 0);

    // create false: opens with `access` (read access when 0). create true: creates or opens with
    // `access` (full access when 0). Returns whether the key is open. An empty path opens nothing:
    // a key name that came out empty must never reach the hive's root.
    bool open(Hive root, std::string_view path, bool create = false, std::uint32_t access = 0);
    // A subkey of an open key (read access when `access` is 0); a path below it walks only that far.
    bool openSubkey(const RegistryKey& parent, std::string_view path, std::uint32_t access = 0);
    void close();
    bool isOpen() const { return m_bOpen; }
    std::uint32_t access() const { return m_dwAccess; }

    std::string readString(std::string_view name, std::string_view defaultValue = {}) const;
    std::uint32_t readDword(std::string_view name, std::uint32_t defaultValue) const;
    std::uint32_t readDwordOrMinusOne(std::string_view name) const;

    bool writeString(std::string_view name, std::string_view text) const;
    bool writeDword(std::string_view name, std::uint32_t value) const;
    bool writeBinary(std::string_view name, const void* bytes, std::uint32_t length) const;

    // Size of the value's data in bytes; 0 when missing or the key is not open.
    std::uint32_t valueSize(std::string_view name) const;
    // A new buffer of the value's size with its data; empty when missing.
    std::vector<std::uint8_t> readRaw(std::string_view name) const;
    bool deleteValue(std::string_view name) const;

    // Name at `index`, or empty past the end (names up to 256 characters).
    std::string enumSubkey(std::uint32_t index) const;
    std::string enumValue(std::uint32_t index) const;

    // Removes `subkey` with every key below it, depth-first.
    bool deleteTree(std::string_view subkey) const;

    // The platform key, for the few callers that need more than the above.
    const platform::reg::Key& handle() const { return m_hKey; }

private:
    bool m_bOpen = false;
    platform::reg::Key m_hKey;
    std::uint32_t m_dwAccess = 0;
};

}  // namespace vqr
