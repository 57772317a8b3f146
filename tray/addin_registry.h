#pragma once
// The driver's add-in module as the tray program binds it. While it is bound, the program's
// registry keys are opened, created and closed through the module's entry points, and their values
// read and written on the handles it gives out. The entry points are reached by ordinal:
//   1 open key (root, path, access, &key)      3 close key (key)
//   4 query value (key, name, &type, data, &size)
//   5 set value (key, name, type, data, size)
// (2 creates keys; the program's keys exist before it runs, so it never asks for that.)
// Roots are Windows' predefined key numbers, names UTF-16, results Windows error numbers.
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/config/registry_key.h"
#include "platform/module/module.h"

namespace vqr {

class CAddinRegistry {
public:
    using OpenKeyFn = long(std::uint32_t dwRoot, const char16_t* pszPath, std::uint32_t dwAccess, void** phKey);
    using CloseKeyFn = long(void* hKey);
    using QueryValueFn = long(void* hKey, const char16_t* pszName, std::uint32_t* pdwType, std::uint8_t* pData,
                              std::uint32_t* pdwSize);
    using SetValueFn = long(void* hKey, const char16_t* pszName, std::uint32_t dwType, const std::uint8_t* pData,
                            std::uint32_t dwSize);

    // A key of the module, closed through it when the object goes.
    class Key {
    public:
        Key() = default;
        Key(Key&& other) noexcept : m_pRegistry(other.m_pRegistry), m_hKey(other.m_hKey) { other.m_hKey = nullptr; }
        Key& operator=(Key&&) = delete;
        ~Key();
        bool IsOpen() const { return m_hKey != nullptr; }
        // The DWORD value, or nullopt when it is missing or not a DWORD.
        std::optional<std::uint32_t> ReadDword(std::string_view strName) const;
        bool WriteDword(std::string_view strName, std::uint32_t dwValue) const;

    private:
        friend class CAddinRegistry;
        Key(const CAddinRegistry* pRegistry, void* hKey) : m_pRegistry(pRegistry), m_hKey(hKey) {}
        const CAddinRegistry* m_pRegistry = nullptr;
        void* m_hKey = nullptr;
    };

    // Loads the driver's add-in module and resolves its registry entry points; false when the
    // module is missing, does not load or lacks one of them.
    bool Bind(std::string_view strDriver);
    void Release();
    bool IsBound() const { return m_pfnOpenKey != nullptr; }

    Key OpenKey(Hive eRoot, std::string_view strPath, std::uint32_t dwAccess) const;

private:
    std::optional<platform::Module> m_cModule;
    OpenKeyFn* m_pfnOpenKey = nullptr;
    CloseKeyFn* m_pfnCloseKey = nullptr;
    QueryValueFn* m_pfnQueryValue = nullptr;
    SetValueFn* m_pfnSetValue = nullptr;
};

}  // namespace vqr
