/*
 * Drives the driver's add-in module as the program's registry: Bind loads it and resolves four
 * entry points by ordinal, OpenKey asks the module for a key handle, and Key reads and writes
 * values and finally closes the handle through the same CAddinRegistry. Every call into the module
 * runs under Guarded, so an exception becomes the result -99. A Key keeps a pointer to its
 * registry, so the registry must outlive its keys; after Release a key's destructor skips the
 * close.
 */
#include "tray/addin_registry.h"

#include <string>

#include "foundation/profile/install_profile.h"
#include "platform/core/file.h"
#include "platform/core/text.h"

namespace vqr {
namespace {

constexpr std::uint32_t kRootCurrentUser = 0x80000001u;
constexpr std::uint32_t kRootLocalMachine = 0x80000002u;
constexpr std::uint32_t kRegDword = 4;

// Any root other than HKEY_LOCAL_MACHINE maps to the current-user number.
std::uint32_t RootNumber(Hive eRoot) { return eRoot == HKEY_LOCAL_MACHINE ? kRootLocalMachine : kRootCurrentUser; }

// Every call into the module is guarded: a throwing module answers a failure.
template <typename Fn>
long Guarded(Fn&& fn) {
    try {
        return fn();
    } catch (...) {
        return -99;
    }
}

}  // namespace

CAddinRegistry::Key::~Key() {
    if (m_hKey != nullptr && m_pRegistry != nullptr && m_pRegistry->m_pfnCloseKey != nullptr) {
        Guarded([&] { return m_pRegistry->m_pfnCloseKey(m_hKey); });
    }
}

std::optional<std::uint32_t> CAddinRegistry::Key::ReadDword(std::string_view strName) const {
    if (!IsOpen()) return std::nullopt;
    const std::u16string strWide = platform::utf8_to_utf16(strName);
    // dwSize goes in as the buffer's capacity, 4 bytes, and comes back as the size the module
    // wrote.
    std::uint32_t dwType = 0, dwValue = 0, dwSize = sizeof dwValue;
    const long lResult = Guarded([&] {
        return m_pRegistry->m_pfnQueryValue(m_hKey, strWide.c_str(), &dwType, reinterpret_cast<std::uint8_t*>(&dwValue),
                                            &dwSize);
    });
    // Even a successful call yields nullopt unless the type is DWORD and exactly 4 bytes came
    // back.
    if (lResult != 0 || dwType != kRegDword || dwSize != sizeof dwValue) return std::nullopt;
    return dwValue;
}

bool CAddinRegistry::Key::WriteDword(std::string_view strName, std::uint32_t dwValue) const {
    if (!IsOpen()) return false;
    const std::u16string strWide = platform::utf8_to_utf16(strName);
    return Guarded([&] {
               return m_pRegistry->m_pfnSetValue(m_hKey, strWide.c_str(), kRegDword,
                                                 reinterpret_cast<const std::uint8_t*>(&dwValue), sizeof dwValue);
           }) == 0;
}

bool CAddinRegistry::Bind(std::string_view strDriver) {
    // Released first, so a failed Bind leaves the object unbound rather than holding the previous
    // module.
    Release();
    std::string strPath;
    if (!GetAddinModulePathOfDriver(strDriver, strPath) || !platform::file_exists(strPath)) return false;
    m_cModule = platform::Module::load(strPath);
    if (!m_cModule) return false;
    m_pfnOpenKey = m_cModule->function_by_ordinal<OpenKeyFn>(1);
    m_pfnCloseKey = m_cModule->function_by_ordinal<CloseKeyFn>(3);
    m_pfnQueryValue = m_cModule->function_by_ordinal<QueryValueFn>(4);
    m_pfnSetValue = m_cModule->function_by_ordinal<SetValueFn>(5);
    // IsBound tests only m_pfnOpenKey, so all four entry points must resolve or everything is
    // released again.
    if (m_pfnOpenKey && m_pfnCloseKey && m_pfnQueryValue && m_pfnSetValue) return true;
    Release();
    return false;
}

void CAddinRegistry::Release() {
    m_pfnOpenKey = nullptr;
    m_pfnCloseKey = nullptr;
    m_pfnQueryValue = nullptr;
    m_pfnSetValue = nullptr;
    m_cModule.reset();
}

CAddinRegistry::Key CAddinRegistry::OpenKey(Hive eRoot, std::string_view strPath, std::uint32_t dwAccess) const {
    if (!IsBound() || strPath.empty()) return {};
    const std::u16string strWide = platform::utf8_to_utf16(strPath);
    void* hKey = nullptr;
    // A nonzero result or a thrown exception gives an unopened Key, whose reads answer nullopt and
    // writes false.
    if (Guarded([&] { return m_pfnOpenKey(RootNumber(eRoot), strWide.c_str(), dwAccess, &hKey); }) != 0) return {};
    return Key(this, hKey);
}

}  // namespace vqr
