// Stand-in driver add-in module: opens the caller's registry keys and reads and writes their
// values, reached by ordinal as the driver's real module is.
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "sim/addin/addin_abi.h"

// Default visibility and C linkage keep the vqr_ordinal_<n> names visible to the module loader.
#define ADDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace reg = vqr::platform::reg;
using vqr::platform::utf16_to_utf8;

// Only the two predefined roots of the ABI map to hives; any other root makes open_key answer
// ERROR_INVALID_PARAMETER.
bool hive_of(std::uint32_t root, reg::Hive& hive) {
    if (root == vqr::sim::addin::kHkeyCurrentUser) hive = reg::Hive::CurrentUser;
    else if (root == vqr::sim::addin::kHkeyLocalMachine) hive = reg::Hive::LocalMachine;
    else return false;
    return true;
}

// Opens or creates; every failure, an exception included, is a result number.
long open_key(std::uint32_t root, const char16_t* path, std::uint32_t access, void** key, bool create,
              std::uint32_t* created) {
    try {
        reg::Hive hive;
        // These checks come before *key is written, so a null key pointer is never dereferenced.
        if (!path || !key || !hive_of(root, hive)) return reg::ERROR_INVALID_PARAMETER;
        *key = nullptr;
        auto opened = std::make_unique<reg::Key>();
        bool isNew = false;
        const long result = create ? reg::Key::create(hive, utf16_to_utf8(path), access, *opened, &isNew)
                                   : reg::Key::open(hive, utf16_to_utf8(path), access, *opened);
        if (result != reg::ERROR_SUCCESS) return result;
        if (created) *created = isNew ? 1 : 0;
        *key = opened.release();
        return reg::ERROR_SUCCESS;
    } catch (...) {
        return reg::ERROR_CANTREAD;
    }
}

}  // namespace

ADDIN_EXPORT long vqr_ordinal_1(std::uint32_t root, const char16_t* path, std::uint32_t access, void** key) {
    return open_key(root, path, access, key, false, nullptr);
}

ADDIN_EXPORT long vqr_ordinal_2(std::uint32_t root, const char16_t* path, std::uint32_t access, void** key,
                                std::uint32_t* created) {
    return open_key(root, path, access, key, true, created);
}

// The handle is deleted as a reg::Key, so it must be one that ordinal 1 or 2 handed out.
ADDIN_EXPORT long vqr_ordinal_3(void* key) {
    if (!key) return reg::ERROR_INVALID_HANDLE;
    delete static_cast<reg::Key*>(key);
    return reg::ERROR_SUCCESS;
}

ADDIN_EXPORT long vqr_ordinal_4(void* key, const char16_t* name, std::uint32_t* type, std::uint8_t* data,
                                std::uint32_t* size) {
    try {
        if (!key) return reg::ERROR_INVALID_HANDLE;
        if (!name || !size) return reg::ERROR_INVALID_PARAMETER;
        std::uint32_t valueType = 0;
        std::string bytes;
        const long result = static_cast<reg::Key*>(key)->query_value(utf16_to_utf8(name), &valueType, &bytes);
        if (result != reg::ERROR_SUCCESS) return result;
        if (type) *type = valueType;
        // The caller's capacity is saved before *size is overwritten with the byte count the value
        // needs.
        const std::uint32_t capacity = *size;
        *size = static_cast<std::uint32_t>(bytes.size());
        // With no buffer this is a size query: a 12-byte value answers success with *size set to
        // 12.
        if (!data) return reg::ERROR_SUCCESS;
        // A 12-byte value and a capacity of 8 answer ERROR_MORE_DATA with *size set to 12 and
        // nothing copied.
        if (capacity < bytes.size()) return reg::ERROR_MORE_DATA;
        std::memcpy(data, bytes.data(), bytes.size());
        return reg::ERROR_SUCCESS;
    } catch (...) {
        return reg::ERROR_CANTREAD;
    }
}

ADDIN_EXPORT long vqr_ordinal_5(void* key, const char16_t* name, std::uint32_t type, const std::uint8_t* data,
                                std::uint32_t size) {
    try {
        if (!key) return reg::ERROR_INVALID_HANDLE;
        if (!name || (!data && size != 0)) return reg::ERROR_INVALID_PARAMETER;
        // A null data pointer with size 0 writes an empty value.
        const std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
        return static_cast<reg::Key*>(key)->set_value(utf16_to_utf8(name), type, bytes);
    } catch (...) {
        return reg::ERROR_CANTWRITE;
    }
}
