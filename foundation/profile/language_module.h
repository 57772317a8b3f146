#pragma once
// The calls of a driver's language module (an outside module named by the driver data file's
// "LMWModuleI"). Only these four exports, their order of use and the results relied on are
// fixed: 1 is success; LMWGetLibraryPath writes a NUL-terminated path into the caller's buffer
// of `dwSize` UTF-16 units. Texts are UTF-16.
#include <cstdint>

extern "C" {

// What LMWInitialize receives: the driver name, the driver data file path and -1.
struct LMW_INIT_RECORD {
    const char16_t* pszDriverName;
    const char16_t* pszDataFile;
    std::int32_t iReserved;
};

inline constexpr int LMW_MODE_INITIALIZE = 1;

// LMWInitialize(mode, record, place for the handle) -> 1 on success.
typedef int (*PFN_LMW_INITIALIZE)(int iMode, const LMW_INIT_RECORD* pRecord, void** phHandle);
// LMWUnInitialize(handle) releases what LMWInitialize made.
typedef int (*PFN_LMW_UNINITIALIZE)(void* hHandle);
// LMWGetLibraryPath(handle, section, key, buffer, size) -> 1 with the path in the buffer.
typedef int (*PFN_LMW_GET_LIBRARY_PATH)(void* hHandle, const char16_t* pszSection, const char16_t* pszKey,
                                        char16_t* pszBuffer, std::uint32_t dwSize);
// LMWGetInformation(handle, information kind, buffer, size in bytes) -> 1 on success. Resolved
// with the others; nothing here calls it.
typedef int (*PFN_LMW_GET_INFORMATION)(void* hHandle, std::uint32_t dwKind, void* pBuffer, std::uint32_t dwSize);

}  // extern "C"
