#include "foundation/config/registry_key.h"

namespace vqr {

using namespace platform::reg;

RegistryKey::RegistryKey(Hive root, std::string_view path, bool create, std::uint32_t access) {
    open(root, path, create, access);
}

bool RegistryKey::open(Hive root, std::string_view path, bool create, std::uint32_t access) {
    close();
    if (path.empty()) return false;
    const std::uint32_t dwAccess = access != 0 ? access : (create ? KEY_ALL_ACCESS : KEY_READ);
    const long lResult = create ? Key::create(root, path, dwAccess, m_hKey) : Key::open(root, path, dwAccess, m_hKey);
    m_bOpen = lResult == ERROR_SUCCESS;
    m_dwAccess = m_bOpen ? dwAccess : 0;
    return m_bOpen;
}

bool RegistryKey::openSubkey(const RegistryKey& parent, std::string_view path, std::uint32_t access) {
    // `parent` may be this very key: the handle opens before this key lets go of its own.
    const std::uint32_t dwAccess = access != 0 ? access : KEY_READ;
    platform::reg::Key hKey;
    const bool bOpen =
        !path.empty() && parent.m_bOpen && parent.m_hKey.open_subkey(path, dwAccess, hKey) == ERROR_SUCCESS;
    close();
    m_hKey = std::move(hKey);
    m_bOpen = bOpen;
    m_dwAccess = bOpen ? dwAccess : 0;
    return m_bOpen;
}

void RegistryKey::close() {
    m_hKey = Key();
    m_bOpen = false;
    m_dwAccess = 0;
}

std::string RegistryKey::readString(std::string_view name, std::string_view defaultValue) const {
    std::uint32_t dwType = REG_NONE;
    std::string data;
    if (!m_bOpen || m_hKey.query_value(name, &dwType, &data) != ERROR_SUCCESS) return std::string(defaultValue);
    // Only text types hold text; the bytes of a number or a blob read as characters would be garbage.
    if (dwType != REG_SZ && dwType != REG_EXPAND_SZ && dwType != REG_MULTI_SZ) return std::string(defaultValue);
    // The data is used up to its first null, or whole when it lacks one (a buffer of the value's
    // size plus one character, so an unterminated value still ends).
    return sz_from_bytes(data);
}

std::uint32_t RegistryKey::readDword(std::string_view name, std::uint32_t defaultValue) const {
    std::string data;
    if (!m_bOpen || m_hKey.query_value(name, nullptr, &data) != ERROR_SUCCESS) return defaultValue;
    // Anything but exactly four bytes is not a number; its bytes are not guessed at.
    return data.size() == 4 ? dword_from_bytes(data) : defaultValue;
}

std::uint32_t RegistryKey::readDwordOrMinusOne(std::string_view name) const { return readDword(name, 0xFFFFFFFFu); }

bool RegistryKey::writeString(std::string_view name, std::string_view text) const {
    return m_bOpen && m_hKey.set_value(name, REG_SZ, sz_bytes(text)) == ERROR_SUCCESS;
}

bool RegistryKey::writeDword(std::string_view name, std::uint32_t value) const {
    return m_bOpen && m_hKey.set_value(name, REG_DWORD, dword_bytes(value)) == ERROR_SUCCESS;
}

bool RegistryKey::writeBinary(std::string_view name, const void* bytes, std::uint32_t length) const {
    if (!m_bOpen || (bytes == nullptr && length != 0)) return false;
    const std::string_view data(static_cast<const char*>(bytes), length);
    return m_hKey.set_value(name, REG_BINARY, data) == ERROR_SUCCESS;
}

std::uint32_t RegistryKey::valueSize(std::string_view name) const {
    std::string data;
    if (!m_bOpen || m_hKey.query_value(name, nullptr, &data) != ERROR_SUCCESS) return 0;
    return static_cast<std::uint32_t>(data.size());
}

std::vector<std::uint8_t> RegistryKey::readRaw(std::string_view name) const {
    std::string data;
    if (!m_bOpen || m_hKey.query_value(name, nullptr, &data) != ERROR_SUCCESS) return {};
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

bool RegistryKey::deleteValue(std::string_view name) const {
    return m_bOpen && m_hKey.delete_value(name) == ERROR_SUCCESS;
}

std::string RegistryKey::enumSubkey(std::uint32_t index) const {
    std::string name;
    if (!m_bOpen || m_hKey.enum_subkey(index, &name) != ERROR_SUCCESS) return {};
    return name;
}

std::string RegistryKey::enumValue(std::uint32_t index) const {
    std::string name;
    if (!m_bOpen || m_hKey.enum_value(index, &name) != ERROR_SUCCESS) return {};
    return name;
}

bool RegistryKey::deleteTree(std::string_view subkey) const {
    return m_bOpen && m_hKey.delete_tree(subkey) == ERROR_SUCCESS;
}

}  // namespace vqr
