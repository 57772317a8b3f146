#pragma once
// Calling convention of the driver's add-in module. Its entry points are reached by ordinal
// (platform/module: ordinal n is the symbol vqr_ordinal_<n>). They open, create and close
// registry keys for the caller and read and write values on the handles they give out, and show
// a printer's document properties. Registry results are Windows error numbers (0 = success);
// names are UTF-16.
#include <cstdint>

namespace vqr::sim::addin {

// Roots, as Windows numbers its predefined keys.
inline constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;

// Ordinal 1: opens an existing key with `access`.
inline constexpr unsigned kOrdinalOpenKey = 1;
using OpenKeyFn = long(std::uint32_t root, const char16_t* path, std::uint32_t access, void** key);
// Ordinal 2: creates the key and missing levels (or opens it); `created` (may be null) tells which.
inline constexpr unsigned kOrdinalCreateKey = 2;
using CreateKeyFn = long(std::uint32_t root, const char16_t* path, std::uint32_t access, void** key,
                         std::uint32_t* created);
// Ordinal 3: closes a key handle.
inline constexpr unsigned kOrdinalCloseKey = 3;
using CloseKeyFn = long(void* key);
// Ordinal 4: reads a value. With `data` null, `*size` receives the byte size; a smaller `*size`
// answers ERROR_MORE_DATA (234) with the size needed. REG_SZ data is UTF-16LE with its null.
inline constexpr unsigned kOrdinalQueryValue = 4;
using QueryValueFn = long(void* key, const char16_t* name, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size);
// Ordinal 5: writes a value from raw bytes.
inline constexpr unsigned kOrdinalSetValue = 5;
using SetValueFn = long(void* key, const char16_t* name, std::uint32_t type, const std::uint8_t* data,
                        std::uint32_t size);
// Ordinal 6: shows the printer's document properties dialog modally over `owner` (a window handle
// of platform/ui, 0 for none) and on OK stores the settings as the user's device mode of the
// printer. A printer without one starts from the driver's defaults. Answers IDOK (1), IDCANCEL
// (2), or -1 when the dialog cannot be shown.
inline constexpr unsigned kOrdinalDocumentProperties = 6;
using DocumentPropertiesFn = long(std::uint32_t owner, const char16_t* printer);

// The user's device modes: HKEY_CURRENT_USER "Printers\DevModePerUser", one REG_BINARY value per
// printer, named by the printer: paper size, orientation and print quality as 16-bit
// little-endian numbers with Windows' DMPAPER_, DMORIENT_ and DMRES_ values.
inline constexpr const char* kDevModeKey = "Printers\\DevModePerUser";
inline constexpr std::int16_t kPaperLetter = 1, kPaperA4 = 9;
inline constexpr std::int16_t kOrientPortrait = 1, kOrientLandscape = 2;
inline constexpr std::int16_t kQualityDraft = -1, kQualityMedium = -3, kQualityHigh = -4;
struct DevMode {
    std::int16_t paperSize = kPaperA4;
    std::int16_t orientation = kOrientPortrait;
    std::int16_t printQuality = kQualityMedium;
    friend bool operator==(const DevMode&, const DevMode&) = default;
};

// Controls of the document properties dialog, one radio button per choice.
inline constexpr int kIdPaperA4 = 101, kIdPaperLetter = 102;
inline constexpr int kIdPortrait = 111, kIdLandscape = 112;
inline constexpr int kIdDraft = 121, kIdNormal = 122, kIdHigh = 123;

}  // namespace vqr::sim::addin
